/*
 * Keeps the chain of folders a walk stands in, from the start down, each with its read listing,
 * its name in the parent, a descriptor that may be let go, and an optional read-ahead task. The
 * constructor opens the start by path and checks it against the read. readSubfolder takes a folder
 * from the read-ahead when it has one, else opens it from the parent's descriptor, and enterRead
 * pushes it as a new level. descriptor() reopens let-go levels from the nearest held ancestor, and
 * closeFar() keeps held descriptors within kHeldLevels. leave and leaveTo pop levels, closing
 * their descriptors.
 */
#include "scan/walk.h"

#include "scan/scans.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scan {

Walk::Walk(Observer &observer, fsread::FolderPtr start, bool readAhead)
    : m_observer(observer)
{
    Level level;
    level.folder = std::move(start);
    // The start is opened by its path (links followed: it is the folder the
    // person chose), and must be the folder that was read.
    level.fd = ::open(level.folder->path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (level.fd < 0) {
        m_startError = errno;
    } else {
        struct stat st {};
        // Comparing device and inode with the read stops the walk from going into a folder that
        // replaced the listed one; on a mismatch the start holds no descriptor, so no subfolder
        // can be opened.
        if (::fstat(level.fd, &st) != 0 || st.st_dev != level.folder->dev || st.st_ino != level.folder->ino) {
            ::close(level.fd);
            level.fd = -1;
            m_startError = fsread::kChanged;
        }
    }
    // The read-ahead gets a duplicate of the start's descriptor, so level 0's can be closed on its
    // own; if duplicating fails the walk runs without read-ahead.
    if (readAhead && level.fd >= 0 && ReadAhead::readers() > 0) {
        const int fd = ::fcntl(level.fd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0) {
            m_ahead = std::make_unique<ReadAhead>(level.folder, fd, ReadAhead::readers());
            level.task = m_ahead->root();
        }
    }
    m_levels.push_back(std::move(level));
}

Walk::~Walk()
{
    for (Level &level : m_levels)
        if (level.fd >= 0)
            ::close(level.fd);
    // Levels, which hold read-ahead tasks, are let go before the read-ahead itself.
    m_levels.clear();
    m_ahead.reset(); // ends the readers
}

fsread::Entry Walk::entryOf(int i) const
{
    // The parent's name for level i, with the device and inode its read saw, so a reopen can check
    // it is still that folder.
    fsread::Entry e;
    e.name = m_levels[std::size_t(i)].name;
    e.dev = m_levels[std::size_t(i)].folder->dev;
    e.ino = m_levels[std::size_t(i)].folder->ino;
    return e;
}

int Walk::descriptor(int i, int *error)
{
    if (m_levels[std::size_t(i)].fd >= 0)
        return m_levels[std::size_t(i)].fd;
    if (i == 0) {
        *error = m_startError;
        return -1;
    }
    // Search upward for the nearest level still holding a descriptor; the loop stops at 0, so
    // level 0 is tested on its own below.
    int held = i - 1;
    while (held > 0 && m_levels[std::size_t(held)].fd < 0)
        --held;
    if (m_levels[std::size_t(held)].fd < 0) {
        *error = m_startError;
        return -1;
    }
    // Reopen name by name down to i, storing each descriptor; if one fails, those opened so far
    // stay stored and -1 is returned with error set by openSubfolder.
    for (int k = held + 1; k <= i; ++k) {
        const int fd = fsread::openSubfolder(m_levels[std::size_t(k - 1)].fd, entryOf(k), error);
        if (fd < 0)
            return -1;
        m_levels[std::size_t(k)].fd = fd;
    }
    closeFar();
    return m_levels[std::size_t(i)].fd;
}

void Walk::closeFar()
{
    // The start and the kHeldLevels - 1 deepest levels keep their
    // descriptors.
    const int keepFrom = int(m_levels.size()) - (kHeldLevels - 1);
    // Example: with 61 levels keepFrom is 61 - 47 = 14, so levels 1 to 13 are closed and the start
    // plus levels 14 to 60 keep theirs, 48 in all; with 48 levels or fewer nothing closes.
    for (int i = 1; i < keepFrom; ++i) {
        Level &level = m_levels[std::size_t(i)];
        if (level.fd >= 0) {
            ::close(level.fd);
            level.fd = -1;
        }
    }
}

bool Walk::readSubfolder(const fsread::Entry &sub, Opened &out)
{
    out = Opened();
    const QByteArray path = fsread::joinPath(top()->path, sub.name);
    const Level &here = m_levels.back();
    if (m_ahead && here.task) {
        // The entry's index is taken from its address, so sub must be a reference into
        // here.folder->folders, not a copy.
        const std::size_t j = std::size_t(&sub - here.folder->folders.data());
        ReadAhead::Taken taken = m_ahead->take(here.task, j, m_observer);
        switch (taken.outcome) {
        case ReadAhead::Outcome::Read:
            // A folder from the read-ahead comes without a descriptor (fd stays -1); descriptor()
            // reopens it when needed.
            out.read = std::move(taken.read);
            out.task = std::move(taken.task);
            return true;
        case ReadAhead::Outcome::Failed:
            m_observer.cannotRead(path, taken.error);
            return false;
        // A stop is not reported to the observer as an unreadable folder.
        case ReadAhead::Outcome::Stopped:
            return false;
        // The read-ahead has no result for this entry, so it is read here instead.
        case ReadAhead::Outcome::NotAhead:
            break;
        }
    }
    int error = 0;
    // A failure to get the top's descriptor is reported under the subfolder's path.
    const int parent = descriptor(depth(), &error);
    const int fd = parent < 0 ? -1 : fsread::openSubfolder(parent, sub, &error);
    if (fd < 0) {
        m_observer.cannotRead(path, error);
        return false;
    }
    fsread::FolderPtr read = fsread::readFolderAt(fd, path);
    // A folder that opened but could not be read has its descriptor closed here; on success the fd
    // passes to out.
    if (!read->ok) {
        ::close(fd);
        m_observer.cannotRead(path, read->error);
        return false;
    }
    out.read = std::move(read);
    out.fd = fd;
    return true;
}

bool Walk::canOpen(const fsread::Entry &sub)
{
    int error = 0;
    const int parent = descriptor(depth(), &error);
    const int fd = parent < 0 ? -1 : fsread::openSubfolder(parent, sub, &error);
    if (fd < 0) {
        m_observer.cannotRead(fsread::joinPath(top()->path, sub.name), error);
        return false;
    }
    ::close(fd);
    return true;
}

void Walk::push(Level level)
{
    m_levels.push_back(std::move(level));
    closeFar();
    m_observer.standIn(m_levels.back().folder);
}

bool Walk::enter(const fsread::Entry &sub)
{
    Opened opened;
    if (!readSubfolder(sub, opened))
        return false;
    enterRead(sub, std::move(opened));
    return true;
}

void Walk::enterRead(const fsread::Entry &sub, Opened opened)
{
    push(Level{std::move(opened.read), sub.name, opened.fd, std::move(opened.task)});
}

void Walk::leave()
{
    // At the start there is no parent: nothing is popped and the observer is not told.
    if (m_levels.size() <= 1)
        return;
    if (m_levels.back().fd >= 0)
        ::close(m_levels.back().fd);
    m_levels.pop_back();
    m_observer.standIn(m_levels.back().folder);
}

void Walk::leaveTo(int depth)
{
    // Already at or above that depth: nothing closes and the observer is not called.
    if (this->depth() <= depth)
        return;
    while (this->depth() > depth) {
        if (m_levels.back().fd >= 0)
            ::close(m_levels.back().fd);
        m_levels.pop_back();
    }
    m_observer.standIn(m_levels.back().folder);
}

} // namespace scan
