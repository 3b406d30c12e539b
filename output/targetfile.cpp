/*
 * Supports the window's outputs by asking for a target file, keeping a progress gauge and caption
 * in step with the row being put out, and showing a failed write.
 */
#include "output/targetfile.h"

#include "app/form1.h"
#include "app/yield.h"
#include "output/textformat.h"
#include "ui/controls.h"
#include "ui/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace output {

std::optional<QString> chooseTargetFile(QWidget *parent, const QString &filter, const QString &extension)
{
    std::optional<QString> name = dialogs::saveFileName(parent, dialogs::FileRequest{filter, extension});
    // An empty name is treated the same as a cancelled dialog.
    if (!name || name->isEmpty())
        return std::nullopt;
    if (QFileInfo(*name).isFile()) {
        // Only an existing ordinary file is asked about, and No is the default answer.
        const dialogs::Answer answer =
            dialogs::message(parent, dialogs::Icon::Question, QStringLiteral("File Exits"),
                             QStringLiteral("Would you like to overwrite the file???"), dialogs::Buttons::YesNo,
                             dialogs::Answer::No);
        if (answer != dialogs::Answer::Yes)
            return std::nullopt;
    }
    return name;
}

Progress::Progress(Form1 &form, long long rows)
    : m_form(form)
    , m_rows(rows)
{
    m_form.Gauge1->setMaximum(int(std::clamp<long long>(rows, 0, INT_MAX)));
    // The flusher is keyed by this and captures it, so the destructor's removal must run before
    // the object goes.
    eventyield::addFlusher(this, [this] { show(); });
}

Progress::~Progress()
{
    eventyield::removeFlusher(this);
}

void Progress::step(long long row)
{
    // Only the row is recorded here; the widget work waits for show().
    m_pending = row;
    eventyield::yieldToEvents();
}

void Progress::show()
{
    // A value of -1 means no step has run yet, and a row already shown repaints nothing.
    if (m_pending < 0 || m_pending == m_shown)
        return;
    m_shown = m_pending;
    const QString percent = outtext::percentText(m_shown, m_rows);
    if (m_form.gaugecaption->text() != percent)
        m_form.gaugecaption->setText(percent);
    m_form.Gauge1->setValueNow(int(std::min<long long>(m_shown, INT_MAX)));
}

void reportWriteFailure(QWidget *parent, const QString &path, const QString &reason)
{
    dialogs::message(parent, dialogs::Icon::Exclamation, QStringLiteral("File Error"),
                     QStringLiteral("The report could not be written to the file\n%1\n\n%2").arg(path, reason));
}

} // namespace output
