// "Add Files Current Folder Only" and "Add Files Current Folder and Subs".
//
// Both list the files the file list shows, with the size and date read when
// the folder was read (relative to the open folder, once per visit). The
// tree walk moves the folder list itself, so the user sees it step through
// the tree; it never follows a link to a folder, never crosses into another
// volume, and skips a subfolder it cannot open.

#include "app/form1.h"
#include "app/yield.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "report/texts.h"
#include "ui/reportgrid.h"

#include <QLabel>

namespace {
constexpr int kFactor = 100;
constexpr std::string_view kError = "error";

// Widens the columns for one file and appends its row. Kept out of line so
// the recursive walk's frames stay small.
[[gnu::noinline]] int addFileRow(Form1 &f, const fsread::Entry &file)
{
    texts::SizeBuffer sizeBuffer;
    texts::DateBuffer dateBuffer;
    std::string_view size = kError;
    std::string_view date = kError;
    if (file.statOk) {
        size = texts::sizeText(file.size, sizeBuffer);
        date = texts::dateText(file.mtime, dateBuffer);
    }
    const std::string_view name = texts::bytesView(file.name);
    f.widen(1, name, kFactor);
    f.widen(2, size, kFactor);
    f.widen(3, date, kFactor);
    return f.appendAndCount({std::string_view(), name, size, date});
}

// Reads the folder the lists show afresh, so a listing gives the sizes and
// dates of the moment it runs, and hands the one read to both lists. A
// folder that can no longer be read lists no files.
void rereadCurrentFolder(Form1 &f)
{
    fsread::FolderPtr fresh = fsread::readFolder(f.Dir1->path());
    if (fresh->ok)
        f.Dir1->setFolder(fresh); // same path: no change to hand on
    f.File1->setFolder(std::move(fresh));
}

// Moves the folder list into subfolder j of here. False, with the lists
// unchanged, for a link to a folder, a folder on another volume, or one
// that cannot be opened.
[[gnu::noinline]] bool enterSubfolder(Form1 &f, const fsread::Folder &here, int j)
{
    const fsread::Entry &sub = here.folders[std::size_t(j)];
    if (!fsread::isWalkable(here, sub))
        return false;
    fsread::FolderPtr folder = fsread::readFolder(fsread::joinPath(here.path, sub.name));
    if (!folder->ok || folder->dev != here.dev)
        return false;
    return f.Dir1->setFolder(std::move(folder));
}
} // namespace

void Form1::addbttn_Click()
{
    setMousePointer(Hourglass);
    stopflag = 0;
    startprocessing();
    rereadCurrentFolder(*this);

    const QByteArray path = Dir1->path();
    if (appendAndCount({texts::bytesView(path)}) == ReportStore::kCapacityError) {
        listOverrun();
        stopprocessing();
        setMousePointer(Default);
        return;
    }
    widen(0, texts::bytesView(path), kFactor);

    const int count = File1->listCount();
    for (int i = 0; i < count && i < File1->listCount(); ++i) {
        eventyield::yieldToEvents();
        swapLamps();
        if (stopflag == 1) {
            stopprocessing();
            setMousePointer(Default);
            return;
        }
        if (addFileRow(*this, File1->entry(i)) == ReportStore::kCapacityError) {
            listOverrun();
            stopprocessing();
            setMousePointer(Default);
            return;
        }
    }
    stopprocessing();
    setMousePointer(Default);
}

void Form1::filesubsbttn_Click()
{
    setMousePointer(Hourglass);
    stopflag = 0;
    Label3->setText(QStringLiteral("Processing Files Please Wait!"));
    startprocessing();
    rereadCurrentFolder(*this);
    scansubs();
    stopprocessing();
    Label4->setText(QString::number(Grid->rows() - 2));
    setMousePointer(Default);
}

void Form1::scansubs()
{
    eventyield::yieldToEvents();
    if (stopflag == 1)
        return;

    // This visit's read of the folder the lists show; the walk comes back
    // to it after each subfolder.
    const fsread::FolderPtr here = Dir1->folder();
    const int fileCount = File1->listCount();
    if (fileCount >= 1 && appendAndCount({texts::bytesView(here->path)}) == ReportStore::kCapacityError) {
        listOverrun();
        return;
    }
    widen(0, texts::bytesView(here->path), kFactor);

    for (int i = 0; i < fileCount && i < File1->listCount(); ++i) {
        eventyield::yieldToEvents();
        swapLamps();
        if (stopflag == 1)
            return;
        if (addFileRow(*this, File1->entry(i)) == ReportStore::kCapacityError) {
            listOverrun();
            return;
        }
    }

    const int subCount = int(here->folders.size()); // what Dir1 lists below here
    for (int j = 0; j < subCount; ++j) {
        if (!enterSubfolder(*this, *here, j))
            continue; // never this folder again in the subfolder's place
        // Both lists already show the read just made; the grid is redrawn
        // at the next pass of the event loop.
        Grid->viewport()->update();
        scansubs();
        Dir1->setFolder(here);
    }
}
