// "Add Files Current Folder Only" and "Add Files Current Folder and Subs".
//
// Both list the files the file list shows; the tree listing moves the
// folder and file lists through the tree as it goes, so the user sees it
// step through the tree. The scans themselves are the engine's (scan/).

#include "app/form1.h"
#include "app/windowscan.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "scan/readahead.h"
#include "ui/reportgrid.h"

#include <QLabel>

namespace {
// Reads the folder the lists show afresh, so a listing gives the sizes and
// dates of the moment it runs, and hands the one read to both lists. A
// folder that can no longer be read lists no files. The read is made on
// another thread while the window is served, so a folder of many thousands
// of files does not freeze it; null when a stop came first.
fsread::FolderPtr rereadCurrentFolder(Form1 &f, WindowScan &window)
{
    fsread::FolderPtr fresh = scan::readServed(f.Dir1->path(), window);
    if (!fresh)
        return fresh;
    if (fresh->ok)
        f.Dir1->setFolder(fresh); // same path: no change to hand on
    f.File1->setFolder(fresh);
    return fresh;
}
} // namespace

void Form1::addbttn_Click()
{
    setMousePointer(Hourglass);
    stopflag = 0;
    startprocessing();
    WindowScan window(*this);
    if (const fsread::FolderPtr folder = rereadCurrentFolder(*this, window))
        scan::listFiles(folder, NamePattern(File1->pattern()), window, window);
    stopprocessing();
    setMousePointer(Default);
}

void Form1::filesubsbttn_Click()
{
    setMousePointer(Hourglass);
    stopflag = 0;
    Label3->setText(QStringLiteral("Processing Files Please Wait!"));
    startprocessing();
    WindowScan window(*this);
    if (rereadCurrentFolder(*this, window))
        scansubs();
    stopprocessing();
    Label4->setText(QString::number(Grid->rows() - 2));
    setMousePointer(Default);
}

void Form1::scansubs()
{
    // The folder the lists show and everything below it; the lists are
    // back on that folder at the end.
    WindowScan window(*this);
    scan::listFileTree(Dir1->folder(), NamePattern(File1->pattern()), window, window);
}
