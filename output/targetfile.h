#pragma once
// Steps the three outputs share in the window: choosing the target file,
// the progress display with its one yield per row, and telling a failed
// write.

#include "output/writefile.h"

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

// Tells the person that the report could not be written to the file.
void reportWriteFailure(QWidget *parent, const QString &path, const QString &reason);

} // namespace output
