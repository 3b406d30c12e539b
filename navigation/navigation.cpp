// The coupling of the drive, folder and file lists and the filter box.

#include "app/form1.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "ui/dialogs.h"

#include <QLineEdit>

#include <unistd.h>

void Form1::Drive1_Change()
{
    const QByteArray drive = Drive1->drive();
    // The folder kept for the drive; when that folder has gone, the drive's
    // root. A drive whose root cannot be opened is not ready.
    if (Dir1->setPath(Drive1->currentFolder(drive)) || Dir1->setPath(drive))
        return;
    dialogs::message(this, dialogs::Icon::Exclamation, QStringLiteral("Drive Error"),
                     QStringLiteral("Selected drive not ready!!"));
    // Back to the drive the lists showed before; this runs the handler again.
    Drive1->setDrive(Drive1->driveOf(File1->path()));
}

void Form1::Dir1_Change()
{
    Drive1->setCurrentFolder(Dir1->path());
    // The folder list has just read the folder: the file list shows that read.
    File1->setFolder(Dir1->folder());
}

void Form1::filtertxt_Change()
{
    File1->setPattern(filtertxt->text());
}

void Form1::moveparentdir()
{
    const QByteArray parent = Dir1->list(-2);
    if (parent.isEmpty())
        return; // on a root: the lists stay where they are
    if (::chdir(parent.constData()) != 0) {
        // The working folder stays where it was; the lists still move.
    }
    Dir1->setPath(parent);
}
