#pragma once
// Reading folders ahead of a walk.
//
// A walk reads its folders one after the other, and on a disk that has not
// been read yet it spends its time waiting for each. Reader threads read the
// folders the walk will want next, several at a time, while the walk
// consumes them strictly in its own order (depth first, subfolders in list
// order): what a walk does and in what order stays exactly as it was; only
// when a folder's read was made changes.
//
// The readers open every folder the way the walk does (relative to its
// parent's descriptor, never through a link, checked against the parent's
// read). They never touch anything but the file system and their own
// queue. What they hold is bounded: at most kAheadFolders folders past the
// walk, and no new read once kAheadEntries entries wait to be walked.
// Destroying the read-ahead ends the readers promptly and frees what they
// hold.

#include "navigation/fsread.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace scan {

class Observer;

class ReadAhead {
public:
    static constexpr int kAheadFolders = 512;
    static constexpr std::size_t kAheadEntries = 200'000;
    // Descriptors the readers keep open at most (a folder's stays open
    // until its subfolders are opened).
    static constexpr int kHeldDescriptors = 256;
    // Subfolders of one folder queued at most; the walk reads any further
    // ones itself, so a folder of a million subfolders costs no more.
    static constexpr int kSubfoldersAhead = 4096;

    // Reader threads a walk gets (8 unless set); 0 reads every folder on
    // the walk's own thread.
    static int readers();
    static void setReaders(int count);

    struct Task;
    using TaskPtr = std::shared_ptr<Task>;

    // Readers below a start folder read by the walk, open at startFd (taken
    // over).
    ReadAhead(fsread::FolderPtr start, int startFd, int readers);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    const TaskPtr &root() const { return m_root; }

    enum class Outcome {
        Read,     // the folder, read
        Failed,   // it could not be opened or read (error)
        Stopped,  // a stop came while the walk waited for it
        NotAhead, // not read ahead: the walk reads it itself
    };
    struct Taken {
        Outcome outcome = Outcome::NotAhead;
        fsread::FolderPtr read;
        TaskPtr task; // for the folders below it
        int error = 0;
    };
    // The read of subfolder j of the folder of parent. Every folder read
    // ahead before it that the walk did not take is dropped. Waits, serving
    // the observer, while a reader is at it.
    Taken take(const TaskPtr &parent, std::size_t j, Observer &observer);

private:
    // The tasks for a folder's subfolders, made before they are queued.
    struct Subfolders {
        std::list<TaskPtr> tasks;
        std::vector<std::weak_ptr<Task>> byIndex;
        int count = 0;
    };
    static Subfolders subfoldersOf(const TaskPtr &task);

    void readerLoop();
    void queueSubfolders(const TaskPtr &task, int fd, Subfolders &subfolders);
    TaskPtr nextTask();
    void run(const TaskPtr &task);
    void opened(Task &parent);
    void drop(const TaskPtr &task);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<TaskPtr> m_queue; // folders not yet taken, in the walk's order
    TaskPtr m_root;
    std::size_t m_aheadEntries = 0;
    int m_heldDescriptors = 0;
    std::atomic<bool> m_quit{false};
    std::vector<std::thread> m_threads;
};

// Reads the folder at path on another thread while the caller serves the
// observer, so a very large folder does not hold up the window. Null when a
// stop came first (the read is abandoned).
fsread::FolderPtr readServed(const QByteArray &path, Observer &observer);

} // namespace scan
