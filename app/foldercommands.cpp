// "Folders Report Current Only", "Folders Report Current && Subs" and the
// "Folder Sizes" option.
//
// Both reports give one row per folder below the folder open in Dir1 (never
// that folder itself), measured when "Folder Sizes" is ticked. The filter
// shows "*.*" while they run, so the file list shows every file the
// measuring counts; the user's text is put back at every way out. The walk
// moves the lists through the tree and puts them back; the reports
// themselves are the engine's (scan/).

#include "app/form1.h"
#include "app/windowscan.h"
#include "navigation/folderlist.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {
// Every way out of a report: processing mode left, the default pointer,
// and the user's filter put back.
void finishReport(Form1 *f, const QString &savedFilter)
{
    f->stopprocessing();
    f->setMousePointer(Form1::Default);
    f->filtertxt->setText(savedFilter);
}
} // namespace

void Form1::dirreportbttn_Click()
{
    const QString savedFilter = filtertxt->text();
    filtertxt->setText(QStringLiteral("*.*"));
    setMousePointer(Hourglass);
    startprocessing();
    stopflag = 0;
    if (const fsread::FolderPtr here = Dir1->folder()) {
        WindowScan window(*this);
        scan::reportFolders(here, false, size->isChecked(), window, window);
    }
    finishReport(this, savedFilter);
}

void Form1::fldSubBttn_Click()
{
    const QString savedFilter = filtertxt->text();
    filtertxt->setText(QStringLiteral("*.*"));
    stopflag = 0;
    setMousePointer(Hourglass);
    startprocessing();
    scan_dir();
    finishReport(this, savedFilter);
}

void Form1::scan_dir()
{
    // One row for every folder below the folder Dir1 shows, depth first;
    // Dir1 is back on that folder at the end.
    if (const fsread::FolderPtr here = Dir1->folder()) {
        WindowScan window(*this);
        scan::reportFolders(here, true, size->isChecked(), window, window);
    }
}

void Form1::size_Click()
{
    if (size->isChecked())
        dialogs::message(this, dialogs::Icon::Critical, QStringLiteral("Warning!!!!!!!!!!!"),
                         QStringLiteral("Turning this option on will greatly slow down processing of the report!"));
}
