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

// Writes the text as the whole content of the file, never waiting on the
// target. Returns false with the reason on failure.
//
// A new file, and an existing ordinary file where that keeps all it had, is
// written to a new file in the same folder that replaces the target only
// once everything is on disk, so a failure never leaves it emptied or
// half-written. An existing file that this would change (its folder takes
// no new file, it has more than one name, or its owner or group could not
// be kept) is written in place instead: the room for the new text is taken
// first, so a full disk or a file-size limit is told before anything
// changes. Either way the file keeps its owner, group, mode and links; a
// symbolic link keeps pointing at the file it names.
//
// A named pipe or a character device (a terminal, /dev/null) is written
// directly; a pipe that nothing reads is a failure at once. A folder, a
// socket or a disk device is refused.
//
// between(), when given, runs after each few megabytes, and while a pipe or
// device is waited for, so a long write can let the window be served.
bool writeWhole(const QString &path, const ChunkedText &text, QString *reason,
                const std::function<void()> &between = {});

} // namespace output
