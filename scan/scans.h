#pragma once
// The scans that build a report, free of widgets: the file listings of a
// folder and of a folder tree, and the folder reports with their optional
// folder sizes. Each appends its rows, in the report's order and with its
// texts, to a RowSink, and tells an Observer how it goes: the window moves
// its lists and serves its event loop there, the command line shows its
// progress line.
//
// The walks take only real subfolders on the start's file system: a link to
// a folder and a folder of another file system are never entered, listed or
// measured. A folder that cannot be opened or read is left out and the walk
// goes on; a folder replaced while the walk runs is one that cannot be
// opened. After a stop no further folder is opened or read.

#include "navigation/fsread.h"
#include "navigation/namepattern.h"
#include "report/rowsink.h"

namespace scan {

class Observer {
public:
    virtual ~Observer() = default;
    // Once per item (file listed or measured, folder walked or reported):
    // whoever waits on the scan is served here.
    virtual void yield() {}
    // Whether a stop was requested; asked after every yield and before
    // every folder is opened.
    virtual bool stopRequested() = 0;
    // While the scan waits for a folder being read by another thread (a few
    // milliseconds at a time): whoever waits is served, but this is no item.
    virtual void waiting() {}
    virtual void swapLamps() {}
    // The walk stands in this folder now: one it just read, or one it came
    // back to.
    virtual void standIn(const fsread::FolderPtr &folder) { (void)folder; }
    // A folder below the start that could not be opened or read, with the
    // reason (fsread::errorText()).
    virtual void cannotRead(const QByteArray &path, int error)
    {
        (void)path;
        (void)error;
    }
    // The folder size of the row being made (0 until it is measured).
    virtual void folderSize(qint64 bytes) { (void)bytes; }
};

enum class End { Done, Stopped, Overrun };

// The folder row of the folder, then a file row for each of its files the
// pattern matches.
End listFiles(const fsread::FolderPtr &folder, const NamePattern &pattern, RowSink &sink, Observer &observer);

// The same for the folder and every folder below it, depth first; a folder
// without matching files gets no folder row.
End listFileTree(const fsread::FolderPtr &folder, const NamePattern &pattern, RowSink &sink, Observer &observer);

// A row for each folder directly below the folder, or (subs) for every
// folder below it, depth first; with sizes, each row carries the bytes of
// every file in that folder and below it.
End reportFolders(const fsread::FolderPtr &folder, bool subs, bool sizes, RowSink &sink, Observer &observer);

} // namespace scan
