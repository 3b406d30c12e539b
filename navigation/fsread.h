#pragma once
// Reading one folder: its subfolders and files, with each file's size and
// modification time read relative to the open folder. Names are kept as the
// raw bytes the file system gave.

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace fsread {

struct Entry {
    // Raw bytes, no folder; NUL-terminated. The bytes of an entry read from
    // a folder belong to that Folder: a copy of the name stays valid while
    // the Folder lives.
    QByteArray name;
    bool isLink = false;   // the entry itself is a symbolic link
    bool statOk = false;   // size and mtime are valid (files)
    dev_t dev = 0;         // device of the entry's target (folders)
    ino_t ino = 0;         // inode of the entry itself (folders)
    qint64 size = 0;       // bytes
    qint64 mtime = 0;      // seconds since the epoch
};

struct Folder {
    QByteArray path;       // cleaned: no trailing separator except for the root
    bool ok = false;       // the folder could be opened and read
    int error = 0;         // errno when !ok
    dev_t dev = 0;         // device the folder lives on
    ino_t ino = 0;         // the folder's inode
    std::vector<Entry> folders; // subfolders (links to folders included), sorted
    // Regular files and links to them, sorted. A link whose target cannot be
    // read, and a file that could not be looked at after it was listed, are
    // here too, with statOk == false.
    std::vector<Entry> files;
    // The entries' names, in one block: a folder of many thousands of
    // entries is made and let go with a few allocations, not one per name.
    std::unique_ptr<char[]> nameBytes;

    Folder() = default;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
};

using FolderPtr = std::shared_ptr<const Folder>;

// Reads the folder at path. Never throws; a folder that cannot be read gives
// ok == false and no entries. cancel as for readFolderAt().
FolderPtr readFolder(const QByteArray &path, const std::atomic<bool> *cancel = nullptr);

// Reads the folder open at fd (which stays open and is not moved), naming it
// path. The walks read every folder this way, from a descriptor opened by
// openSubfolder(). When cancel is given and becomes true, the read ends
// early with ok == false and error ECANCELED.
FolderPtr readFolderAt(int fd, const QByteArray &path, const std::atomic<bool> *cancel = nullptr);

// The error openSubfolder() gives for a folder that is no longer the one its
// parent's read saw (it was replaced, by a link for instance).
inline constexpr int kChanged = -1;

// Opens subfolder sub of the folder open at parentFd, never through a link,
// and checks that what was opened is the folder the parent's read saw (same
// device and inode). Returns the descriptor, or -1 with the reason in *error
// (an errno value or kChanged).
int openSubfolder(int parentFd, const Entry &sub, int *error);

// The text of an error of openSubfolder() or a Folder.
QString errorText(int error);

// Whether the tree walks go into a subfolder: never through a link to a
// folder, never onto another file system.
inline bool isWalkable(const Folder &folder, const Entry &sub)
{
    return !sub.isLink && sub.dev == folder.dev;
}

// Joins a folder path and a name with exactly one separator.
QByteArray joinPath(const QByteArray &folder, const QByteArray &name);
// The parent of a path ("/" stays "/").
QByteArray parentPath(const QByteArray &path);
// Normalises: no trailing separator except for the root.
QByteArray cleanPath(const QByteArray &path);

// Name order of the lists: without regard to case, then by bytes.
int compareNames(std::string_view a, std::string_view b);
bool nameLess(const QByteArray &a, const QByteArray &b);

// Test seam: called with the open folder and an entry's name just before
// the entry is looked at, so a test can make a file vanish between the
// listing and the look-up. Empty by default.
using BeforeStatHook = std::function<void(int dirfd, const char *name)>;
void setBeforeStatHook(BeforeStatHook hook);

} // namespace fsread
