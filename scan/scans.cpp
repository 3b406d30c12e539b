#include "scan/scans.h"

#include "report/texts.h"
#include "scan/walk.h"

#include <QHash>

#include <optional>
#include <unistd.h>

namespace scan {
namespace {

constexpr int kFileFactor = 100;
constexpr int kFolderRowFactor = 85;
constexpr std::string_view kError = "error";

std::string_view view(const QByteArray &bytes)
{
    return texts::bytesView(bytes);
}

// Widens the columns for one file and appends its row.
int addFileRow(RowSink &sink, const fsread::Entry &file)
{
    texts::SizeBuffer sizeBuffer;
    texts::DateBuffer dateBuffer;
    std::string_view size = kError;
    std::string_view date = kError;
    if (file.statOk) {
        size = texts::sizeText(file.size, sizeBuffer);
        date = texts::dateText(file.mtime, dateBuffer);
    }
    const std::string_view name = view(file.name);
    sink.widen(1, name, kFileFactor);
    sink.widen(2, size, kFileFactor);
    sink.widen(3, date, kFileFactor);
    return sink.append({std::string_view(), name, size, date});
}

// The files of one folder: a yield, a lamp swap and the stop check before
// each, then its row.
End addFileRows(const fsread::Folder &folder, const std::vector<int> &matches, RowSink &sink, Observer &observer)
{
    for (const int i : matches) {
        observer.yield();
        observer.swapLamps();
        if (observer.stopRequested())
            return End::Stopped;
        if (addFileRow(sink, folder.files[std::size_t(i)]) == ReportStore::kCapacityError) {
            sink.overrun();
            return End::Overrun;
        }
    }
    return End::Done;
}

std::vector<int> matchingFiles(const fsread::Folder &folder, const NamePattern &pattern)
{
    std::vector<int> matches;
    matches.reserve(folder.files.size());
    for (std::size_t i = 0; i < folder.files.size(); ++i)
        if (pattern.matchesAll() || pattern.matches(view(folder.files[i].name)))
            matches.push_back(int(i));
    return matches;
}

// The next subfolder the walks take at index next or after it: a real
// folder on the same file system. folders.size() when there is none.
std::size_t nextWalkable(const fsread::Folder &folder, std::size_t next)
{
    while (next < folder.folders.size() && !fsread::isWalkable(folder, folder.folders[next]))
        ++next;
    return next;
}

// One folder of the file-tree listing: the yield and stop check on
// arrival, the folder row when any file matches, the Folder column widened
// with its path in any case, then the file rows.
End listFolderOfTree(const fsread::Folder &folder, const NamePattern &pattern, RowSink &sink, Observer &observer)
{
    observer.yield();
    if (observer.stopRequested())
        return End::Stopped;
    const std::vector<int> matches = matchingFiles(folder, pattern);
    if (!matches.empty() && sink.append({view(folder.path)}) == ReportStore::kCapacityError) {
        sink.overrun();
        return End::Overrun;
    }
    sink.widen(0, view(folder.path), kFileFactor);
    return addFileRows(folder, matches, sink, observer);
}

// Folder entries (files and subfolders) a tree report keeps read at most,
// for the rows below a measured folder; past this it reads those folders
// again when it gets to them.
constexpr std::size_t kKeptEntries = 500'000;

// What one folder report keeps while it runs. The tree report keeps, by
// folder path, the subtree total and the read of every folder whose
// measuring finished, for the rows below it: each is taken out when its row
// is made, so every folder's files are read once per run.
struct FolderRun {
    FolderRun(Walk &walk, RowSink &sink, Observer &observer, bool sizes, bool keep)
        : walk(walk)
        , sink(sink)
        , observer(observer)
        , sizes(sizes)
        , keep(keep)
    {
    }

    Walk &walk;
    RowSink &sink;
    Observer &observer;
    const bool sizes;
    const bool keep;
    QHash<QByteArray, qint64> totals;
    QHash<QByteArray, fsread::FolderPtr> reads;
    std::size_t keptEntries = 0;

    // A read counts its entries and itself, so many empty folders are
    // bounded too.
    static std::size_t weight(const fsread::Folder &read) { return read.files.size() + read.folders.size() + 1; }
    fsread::FolderPtr takeRead(const QByteArray &path)
    {
        fsread::FolderPtr read = reads.take(path);
        if (read)
            keptEntries -= weight(*read);
        return read;
    }
    void keepRead(const fsread::FolderPtr &read)
    {
        const std::size_t n = weight(*read);
        if (keptEntries + n > kKeptEntries)
            return;
        reads.insert(read->path, read);
        keptEntries += n;
    }

    enum class Step { Added, Skipped, Overrun };
    Step reportFolder(const fsread::Entry &sub, bool needRead, Walk::Opened &opened);
    qint64 measure();
};

// Adds up the bytes of the files in the folder the walk stands in and in
// every folder below it, subfolders before a folder's own files. One yield
// per folder entered and per file; a stop ends the measuring at once, with
// the total reached so far, wherever the walk then stands.
qint64 FolderRun::measure()
{
    struct Frame {
        std::size_t next = 0; // subfolder to look at next
        qint64 before = 0;    // the total when the folder was entered
    };
    qint64 total = 0;
    std::vector<Frame> frames{Frame{}};
    const int base = walk.depth();
    for (;;) {
        const fsread::Folder &here = *walk.top();
        Frame &frame = frames.back();
        const std::size_t j = nextWalkable(here, frame.next);
        if (j < here.folders.size()) {
            frame.next = j + 1;
            if (observer.stopRequested())
                break;
            if (!walk.enter(here.folders[j]))
                continue; // cannot be opened: nothing of it is counted
            frames.push_back(Frame{0, total});
            observer.yield();
            if (observer.stopRequested())
                break;
            continue;
        }
        bool stopped = false;
        for (const fsread::Entry &file : here.files) {
            observer.swapLamps();
            observer.yield();
            if (observer.stopRequested()) {
                stopped = true;
                break;
            }
            if (file.statOk) // a length that cannot be read counts nothing
                total += file.size;
        }
        if (stopped)
            break;
        if (keep) {
            totals.insert(here.path, total - frame.before);
            keepRead(walk.top());
        }
        frames.pop_back();
        if (walk.depth() == base)
            break;
        walk.leave();
    }
    return total;
}

// The row of subfolder sub of the folder the walk stands in, measured when
// sizes are asked for. A folder that cannot be opened gets no row. With
// needRead, the folder as read is handed back in opened (its descriptor
// belongs to the caller).
FolderRun::Step FolderRun::reportFolder(const fsread::Entry &sub, bool needRead, Walk::Opened &opened)
{
    const QByteArray path = fsread::joinPath(walk.top()->path, sub.name);
    std::optional<qint64> known;
    opened = Walk::Opened();
    if (keep) {
        const auto it = totals.constFind(path);
        if (it != totals.constEnd()) {
            known = *it;
            totals.erase(it);
        }
        opened.read = takeRead(path);
    }
    if (!opened.read && (needRead || (sizes && !known))) {
        if (!walk.readSubfolder(sub, opened))
            return Step::Skipped;
    } else if (!opened.read && !known && !walk.canOpen(sub)) {
        return Step::Skipped;
    }

    observer.swapLamps();
    sink.widen(0, view(path), kFolderRowFactor);
    observer.folderSize(0);
    int result;
    if (sizes) {
        qint64 total;
        if (known) {
            total = *known;
        } else {
            const int depth = walk.depth();
            walk.enterRead(sub, opened);
            total = measure();
            walk.leaveTo(depth); // closes the descriptor
            opened.fd = -1;
            opened.task.reset();
            // The measuring kept this folder's own total and read; they are
            // used here and now.
            totals.remove(path);
            takeRead(path);
        }
        observer.folderSize(total);
        const QByteArray text = texts::sizeText(total);
        sink.widen(2, view(text), 100);
        result = sink.append({view(path), " ", view(text), {}});
    } else {
        result = sink.append({view(path), {}, {}, {}});
    }
    if (result == ReportStore::kCapacityError) {
        sink.overrun();
        return Step::Overrun;
    }
    return Step::Added;
}

// Lets go of a subfolder's descriptor that was not handed to the walk.
void release(Walk::Opened &opened)
{
    if (opened.fd >= 0)
        ::close(opened.fd);
    opened.fd = -1;
}

} // namespace

End listFiles(const fsread::FolderPtr &folder, const NamePattern &pattern, RowSink &sink, Observer &observer)
{
    if (sink.append({view(folder->path)}) == ReportStore::kCapacityError) {
        sink.overrun();
        return End::Overrun;
    }
    sink.widen(0, view(folder->path), kFileFactor);
    return addFileRows(*folder, matchingFiles(*folder, pattern), sink, observer);
}

End listFileTree(const fsread::FolderPtr &folder, const NamePattern &pattern, RowSink &sink, Observer &observer)
{
    End end = listFolderOfTree(*folder, pattern, sink, observer);
    if (end != End::Done)
        return end;
    Walk walk(observer, folder, true);
    std::vector<std::size_t> next{0}; // per level: the subfolder to look at next
    while (!next.empty()) {
        const fsread::Folder &here = *walk.top();
        const std::size_t j = nextWalkable(here, next.back());
        if (j == here.folders.size()) {
            next.pop_back();
            walk.leave();
            continue;
        }
        next.back() = j + 1;
        if (observer.stopRequested()) {
            end = End::Stopped;
            break;
        }
        if (!walk.enter(here.folders[j]))
            continue; // never this folder again in the subfolder's place
        next.push_back(0);
        end = listFolderOfTree(*walk.top(), pattern, sink, observer);
        if (end != End::Done)
            break;
    }
    walk.leaveTo(0);
    return end;
}

End reportFolders(const fsread::FolderPtr &folder, bool subs, bool sizes, RowSink &sink, Observer &observer)
{
    // Only a report that reads below the start's own subfolders reads ahead.
    Walk walk(observer, folder, subs || sizes);
    FolderRun run(walk, sink, observer, sizes, subs);
    End end = End::Done;
    if (!subs) {
        for (const fsread::Entry &sub : folder->folders) {
            observer.yield();
            if (observer.stopRequested())
                return End::Stopped;
            if (!fsread::isWalkable(*folder, sub))
                continue;
            Walk::Opened opened;
            const FolderRun::Step step = run.reportFolder(sub, false, opened);
            release(opened);
            if (step == FolderRun::Step::Overrun)
                return End::Overrun;
        }
        // A stop seen by the measuring of the last folder ends the report too.
        return observer.stopRequested() ? End::Stopped : End::Done;
    }

    // One row for every folder below the start, depth first.
    std::vector<std::size_t> next{0};
    while (!next.empty()) {
        const fsread::Folder &here = *walk.top();
        if (next.back() >= here.folders.size()) {
            next.pop_back();
            walk.leave();
            continue;
        }
        const fsread::Entry &sub = here.folders[next.back()++];
        observer.yield();
        if (observer.stopRequested()) {
            end = End::Stopped;
            break;
        }
        if (!fsread::isWalkable(here, sub))
            continue;
        Walk::Opened opened;
        const FolderRun::Step step = run.reportFolder(sub, true, opened);
        if (step == FolderRun::Step::Overrun || observer.stopRequested()) {
            release(opened);
            end = step == FolderRun::Step::Overrun ? End::Overrun : End::Stopped;
            break;
        }
        if (step == FolderRun::Step::Skipped)
            continue;
        walk.enterRead(sub, std::move(opened));
        next.push_back(0);
    }
    walk.leaveTo(0);
    return end;
}

} // namespace scan
