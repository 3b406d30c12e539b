#pragma once
// The position of a walk in a folder tree: the folders from the start down
// to the one the walk stands in, each as read. Every folder below the start
// is opened relative to its parent's open descriptor, never through a link,
// and only if it is still the folder the parent's read saw; so a walk never
// leaves its tree, whatever is renamed or replaced while it runs, and has no
// limit on path length.
//
// Descriptors are held for the start and the nearest levels only; a deeper
// level whose descriptor was let go is opened again from the nearest held
// level, name by name, with the same checks.

#include "navigation/fsread.h"
#include "scan/readahead.h"

#include <memory>

#include <vector>

namespace scan {

class Observer;

class Walk {
public:
    // Descriptors held at most, the start's included.
    static constexpr int kHeldLevels = 48;

    // Starts at a folder read by path. Its subfolders can be entered only if
    // the path still opens the folder that was read. With readAhead, reader
    // threads read the folders below ahead of the walk (ReadAhead).
    Walk(Observer &observer, fsread::FolderPtr start, bool readAhead);
    ~Walk();
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    int depth() const { return int(m_levels.size()) - 1; }
    const fsread::FolderPtr &top() const { return m_levels.back().folder; }
    const fsread::FolderPtr &start() const { return m_levels.front().folder; }

    // A subfolder as read, with its descriptor when one is open (-1: opened
    // again when needed) and its place in the read-ahead.
    struct Opened {
        fsread::FolderPtr read;
        int fd = -1;
        ReadAhead::TaskPtr task;
    };

    // Opens and reads subfolder sub (an entry of the top folder's read) of
    // the folder the walk stands in, without entering it. False when it
    // cannot be (the observer is told) or a stop came while waiting for it.
    bool readSubfolder(const fsread::Entry &sub, Opened &out);
    // Whether subfolder sub can be opened (the observer is told if not).
    bool canOpen(const fsread::Entry &sub);

    // Enters subfolder sub: opens and reads it. False, standing where it
    // was, when it cannot be.
    bool enter(const fsread::Entry &sub);
    // Enters a subfolder of the top as read by readSubfolder() (or kept from
    // an earlier read: no descriptor, no task).
    void enterRead(const fsread::Entry &sub, Opened opened);
    // Back to the parent; the observer is told where the walk stands.
    void leave();
    // Back up to the given depth (0: the start), telling the observer once.
    void leaveTo(int depth);

private:
    struct Level {
        fsread::FolderPtr folder;
        QByteArray name; // as listed in the parent (empty for the start)
        int fd = -1;
        ReadAhead::TaskPtr task;
    };
    // The open descriptor of level i, opening it again if it was let go;
    // -1 with *error set when that fails.
    int descriptor(int i, int *error);
    void push(Level level);
    void closeFar();
    fsread::Entry entryOf(int i) const;

    Observer &m_observer;
    std::vector<Level> m_levels;
    int m_startError = 0;
    std::unique_ptr<ReadAhead> m_ahead;
};

} // namespace scan
