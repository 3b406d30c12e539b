#include "scan/readahead.h"

#include "scan/scans.h"

#include <chrono>
#include <unistd.h>

namespace scan {

struct ReadAhead::Task {
    TaskPtr parent;      // kept while this folder is wanted
    fsread::Entry entry; // as listed in the parent's read
    enum class State { Pending, Running, Done, Failed } state = State::Pending;
    bool taken = false;   // the walk took it
    bool dropped = false; // the walk passed it by
    bool queued = false;
    bool counted = false; // its entries count as read ahead
    std::list<TaskPtr>::iterator place;
    fsread::FolderPtr read;
    int error = 0;
    int fd = -1;      // open while subfolders remain to be opened
    int unopened = 0; // subfolders neither opened nor dropped yet
    std::vector<std::weak_ptr<Task>> children; // by index in read->folders

    ~Task()
    {
        if (fd >= 0)
            ::close(fd);
    }
    std::size_t entries() const { return read ? read->files.size() + read->folders.size() + 1 : 1; }
};

namespace {
std::atomic<int> &readerCount()
{
    static std::atomic<int> count{8};
    return count;
}
constexpr auto kWaitStep = std::chrono::milliseconds(2);
} // namespace

int ReadAhead::readers()
{
    return readerCount();
}

void ReadAhead::setReaders(int count)
{
    readerCount() = std::max(0, count);
}

ReadAhead::ReadAhead(fsread::FolderPtr start, int startFd, int readers)
{
    m_root = std::make_shared<Task>();
    m_root->read = std::move(start);
    m_root->state = Task::State::Done;
    m_root->taken = true;
    Subfolders subfolders = subfoldersOf(m_root);
    {
        std::lock_guard lock(m_mutex);
        queueSubfolders(m_root, startFd, subfolders);
    }
    m_threads.reserve(std::size_t(readers));
    for (int i = 0; i < readers; ++i)
        m_threads.emplace_back([this] { readerLoop(); });
}

ReadAhead::~ReadAhead()
{
    m_quit = true;
    {
        std::lock_guard lock(m_mutex);
    }
    m_changed.notify_all();
    for (std::thread &t : m_threads)
        t.join();
    std::lock_guard lock(m_mutex);
    for (const TaskPtr &task : m_queue)
        task->queued = false;
    m_queue.clear();
}

ReadAhead::Subfolders ReadAhead::subfoldersOf(const TaskPtr &task)
{
    // Made without the lock: a folder may have hundreds of thousands.
    Subfolders out;
    const fsread::Folder &folder = *task->read;
    for (std::size_t j = 0; j < folder.folders.size() && out.count < kSubfoldersAhead; ++j) {
        const fsread::Entry &sub = folder.folders[j];
        if (!fsread::isWalkable(folder, sub))
            continue;
        out.byIndex.resize(j + 1);
        auto child = std::make_shared<Task>();
        child->parent = task;
        child->entry = sub;
        child->queued = true;
        child->place = out.tasks.insert(out.tasks.end(), child);
        out.byIndex[j] = child;
        ++out.count;
    }
    return out;
}

void ReadAhead::queueSubfolders(const TaskPtr &task, int fd, Subfolders &subfolders)
{
    // Without a descriptor to spare, the walk reads the subfolders itself;
    // what was made for them is let go by the caller, after the lock.
    if (subfolders.count == 0 || (task != m_root && m_heldDescriptors >= kHeldDescriptors)) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    task->fd = fd;
    ++m_heldDescriptors;
    task->unopened = subfolders.count;
    task->children = std::move(subfolders.byIndex);
    // In the walk's order: right after the folder, before what followed it.
    m_queue.splice(task->queued ? std::next(task->place) : m_queue.begin(), subfolders.tasks);
    subfolders.count = 0;
}

void ReadAhead::opened(Task &parent)
{
    if (--parent.unopened == 0 && parent.fd >= 0) {
        ::close(parent.fd);
        parent.fd = -1;
        --m_heldDescriptors;
    }
}

ReadAhead::TaskPtr ReadAhead::nextTask()
{
    int seen = 0;
    for (const TaskPtr &task : m_queue) {
        if (++seen > kAheadFolders)
            break;
        if (task->state != Task::State::Pending)
            continue;
        // Past the budget, only the folder the walk is waiting for.
        if (!task->taken && m_aheadEntries >= kAheadEntries)
            break;
        task->state = Task::State::Running;
        return task;
    }
    return {};
}

void ReadAhead::readerLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        const TaskPtr task = nextTask();
        if (!task) {
            m_changed.wait(lock);
            continue;
        }
        lock.unlock();
        run(task);
        lock.lock();
    }
}

void ReadAhead::run(const TaskPtr &task)
{
    const QByteArray path = fsread::joinPath(task->parent->read->path, task->entry.name);
    // The parent's descriptor stays open until this folder is opened.
    int error = 0;
    int fd = fsread::openSubfolder(task->parent->fd, task->entry, &error);
    {
        std::lock_guard lock(m_mutex);
        opened(*task->parent);
    }
    fsread::FolderPtr read;
    if (fd >= 0) {
        read = fsread::readFolderAt(fd, path, &m_quit);
        if (!read->ok) {
            error = read->error;
            read.reset();
            ::close(fd);
            fd = -1;
        }
    }
    Subfolders subfolders; // let go of after the lock, when not queued
    if (read) {
        task->read = read; // nothing else looks at it before it is Done
        subfolders = subfoldersOf(task);
    }

    std::lock_guard lock(m_mutex);
    if (task->dropped || m_quit) {
        if (fd >= 0)
            ::close(fd);
        task->read.reset();
        task->state = Task::State::Failed;
        m_changed.notify_all();
        return;
    }
    if (read) {
        task->state = Task::State::Done;
        if (!task->taken) {
            task->counted = true;
            m_aheadEntries += task->entries();
        }
        queueSubfolders(task, fd, subfolders);
    } else {
        task->error = error;
        task->state = Task::State::Failed;
    }
    m_changed.notify_all();
}

void ReadAhead::drop(const TaskPtr &task)
{
    task->dropped = true;
    if (task->queued) {
        m_queue.erase(task->place);
        task->queued = false;
    }
    if (task->state == Task::State::Pending)
        opened(*task->parent); // it never will be
    if (task->counted) {
        m_aheadEntries -= task->entries();
        task->counted = false;
    }
    // Its own subfolders, queued after it, are passed by in turn.
}

ReadAhead::Taken ReadAhead::take(const TaskPtr &parent, std::size_t j, Observer &observer)
{
    Taken out;
    std::unique_lock lock(m_mutex);
    if (!parent || j >= parent->children.size())
        return out;
    const TaskPtr task = parent->children[j].lock();
    parent->children[j].reset();
    if (!task || task->dropped || task->taken)
        return out;
    // What the walk's order put before this folder, the walk has passed by.
    while (!m_queue.empty() && m_queue.front() != task) {
        const TaskPtr passed = m_queue.front();
        drop(passed);
    }
    task->taken = true;
    if (task->counted) {
        m_aheadEntries -= task->entries();
        task->counted = false;
    }
    // A folder no reader got to yet stays first in the queue, where the
    // next free reader takes it: the walk waits serving the window rather
    // than reading it on its own thread.
    m_changed.notify_all();
    const auto waiting = [&task] {
        return task->state == Task::State::Pending || task->state == Task::State::Running;
    };
    while (waiting()) {
        lock.unlock();
        observer.waiting();
        const bool stop = observer.stopRequested();
        lock.lock();
        if (stop) {
            out.outcome = Outcome::Stopped;
            return out;
        }
        if (waiting())
            m_changed.wait_for(lock, kWaitStep);
    }
    if (task->queued) {
        m_queue.erase(task->place);
        task->queued = false;
    }
    if (task->state == Task::State::Failed) {
        out.outcome = Outcome::Failed;
        out.error = task->error;
        return out;
    }
    out.outcome = Outcome::Read;
    out.read = task->read;
    out.task = task;
    return out;
}

fsread::FolderPtr readServed(const QByteArray &path, Observer &observer)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        fsread::FolderPtr result;
        std::atomic<bool> cancel{false};
    } shared;
    std::thread reader([&shared, path] {
        fsread::FolderPtr read = fsread::readFolder(path, &shared.cancel);
        std::lock_guard lock(shared.mutex);
        shared.result = std::move(read);
        shared.done.notify_all();
    });
    std::unique_lock lock(shared.mutex);
    while (!shared.result) {
        lock.unlock();
        observer.waiting();
        const bool stop = observer.stopRequested();
        lock.lock();
        if (stop && !shared.result) {
            shared.cancel = true;
            break;
        }
        if (!shared.result)
            shared.done.wait_for(lock, kWaitStep);
    }
    lock.unlock();
    reader.join();
    if (shared.cancel)
        return {};
    return shared.result;
}

} // namespace scan
