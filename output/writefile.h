#pragma once
// Writing a finished report text to its file in one piece. Free of widgets:
// the window and the command line both write through here.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace output {

// Text gathered in pieces of a few megabytes, so a report of any size grows
// without ever being copied as a whole.
class ChunkedText {
public:
    static constexpr qsizetype kPiece = qsizetype(4) << 20;
    // The piece to append to; a fresh one once the last has reached kPiece.
    QByteArray &tail();
    const QList<QByteArray> &pieces() const { return m_pieces; }

private:
    QList<QByteArray> m_pieces;
};

// Writes the text as the whole content of the file. An ordinary file (new or
// existing) is written to a temporary file in the same folder that replaces
// the target only once everything is on disk, so a failure never leaves it
// emptied or half-written. Returns false with the reason on failure.
// between(), when given, runs after each few megabytes so a long write can
// let the window be served.
bool writeWhole(const QString &path, const ChunkedText &text, QString *reason,
                const std::function<void()> &between = {});

} // namespace output
