#pragma once
// Steps the three outputs share: choosing the target file, the progress
// display with its one yield per row, and writing a finished text in one
// piece.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Form1;
class QWidget;

namespace output {

// The file dialog with the one filter ("description|*.ext"); a name typed
// without an extension gets ".ext". For an existing ordinary file the
// program asks "Would you like to overwrite the file???". Nothing when the
// user cancelled the dialog or answered No.
std::optional<QString> chooseTargetFile(QWidget *parent, const QString &filter, const QString &extension);

// The progress display of an output over a number of grid rows. Sets the
// gauge's maximum to the row count. step(i) is the per-row progress step:
// the gauge's value i, the percent text in gaugecaption, the gauge repainted
// and one yield to the event loop.
//
// The widgets are brought up to date whenever anything can look at them:
// before the event loop runs (which is also when the person sees them) and
// before a test hook runs. Between those moments nothing is painted, so a row
// costs no widget work.
class Progress {
public:
    Progress(Form1 &form, long long rows);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void step(long long row);

private:
    void show();

    Form1 &m_form;
    long long m_rows;
    long long m_pending = -1;
    long long m_shown = -1;
};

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

// Tells the person that the report could not be written to the file.
void reportWriteFailure(QWidget *parent, const QString &path, const QString &reason);

} // namespace output
