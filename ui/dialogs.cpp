/*
 * Every message box, save-file dialog and modal exec goes through one process-wide seam pointer.
 * When no seam is installed, the static RealSeam is used instead. RealSeam maps the requests onto
 * QMessageBox and QFileDialog. ScriptedSeam records each call in calls and answers from its
 * queues, front first.
 */
#include "ui/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace dialogs {
namespace {
RealSeam g_real;
// Not owned; an installed seam must outlive its installation.
Seam *g_seam = nullptr;
} // namespace

Seam &seam()
{
    return g_seam ? *g_seam : g_real;
}

void setSeam(Seam *s)
{
    g_seam = s;
}

Answer message(QWidget *parent, Icon icon, const QString &title, const QString &text,
               Buttons buttons, Answer defaultAnswer)
{
    return seam().message(parent, icon, title, text, buttons, defaultAnswer);
}

std::optional<QString> saveFileName(QWidget *parent, const FileRequest &request)
{
    return seam().saveFileName(parent, request);
}

int execModal(QDialog &dialog)
{
    return seam().execModal(dialog);
}

Answer RealSeam::message(QWidget *parent, Icon icon, const QString &title, const QString &text,
                         Buttons buttons, Answer defaultAnswer)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    // With Yes/No buttons, Escape or closing the box yields No, as does any result other than Yes.
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultAnswer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    // For an Ok box the exec result is ignored and Ok is always returned.
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

std::optional<QString> RealSeam::saveFileName(QWidget *parent, const FileRequest &request)
{
    // "description|pattern" becomes the dialog's own "description (pattern)".
    const int bar = request.filter.indexOf(QLatin1Char('|'));
    // "text|*.txt" becomes "text (*.txt)"; a filter without a bar has equal description and
    // pattern and is used as is.
    const QString description = bar < 0 ? request.filter : request.filter.left(bar);
    const QString pattern = bar < 0 ? request.filter : request.filter.mid(bar + 1);
    const QString nameFilter = description == pattern
        ? pattern
        : QStringLiteral("%1 (%2)").arg(description, pattern);

    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter);
    // The program asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    // Cancelling, or accepting with nothing selected, gives no name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

int RealSeam::execModal(QDialog &dialog)
{
    return dialog.exec();
}

Answer ScriptedSeam::message(QWidget *, Icon icon, const QString &title, const QString &text,
                             Buttons buttons, Answer defaultAnswer)
{
    calls.push_back({Call::Message, icon, title, text, buttons, defaultAnswer});
    // With the queue empty, an Ok box answers Ok and a Yes/No box answers its default.
    if (messageAnswers.empty())
        return buttons == Buttons::Ok ? Answer::Ok : defaultAnswer;
    const Answer a = messageAnswers.front();
    messageAnswers.pop_front();
    return a;
}

std::optional<QString> ScriptedSeam::saveFileName(QWidget *, const FileRequest &request)
{
    // File calls store the filter in the text field; the title stays empty.
    calls.push_back({Call::File, Icon::Information, QString(), request.filter, Buttons::Ok, Answer::Ok});
    if (fileAnswers.empty())
        return std::nullopt;
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    // Imitates the real dialog's default suffix. "report" with extension "txt" becomes
    // "report.txt", while "a.csv" stays unchanged. A queued nullopt stays a cancel.
    if (a && !request.defaultExtension.isEmpty() && QFileInfo(*a).suffix().isEmpty())
        *a += QLatin1Char('.') + request.defaultExtension;
    return a;
}

int ScriptedSeam::execModal(QDialog &dialog)
{
    calls.push_back({Call::Modal, Icon::Information, dialog.windowTitle(), QString(), Buttons::Ok, Answer::Ok});
    // Without onModal the dialog counts as closed at once with result 0, the value of
    // QDialog::Rejected.
    return onModal ? onModal(dialog) : 0;
}

int ScriptedSeam::count(const QString &title) const
{
    int n = 0;
    // Only message calls count; the bool adds 0 or 1.
    for (const auto &c : calls)
        n += c.kind == Call::Message && c.title == title;
    return n;
}

} // namespace dialogs
