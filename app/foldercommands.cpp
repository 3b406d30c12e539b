// "Folders Report Current Only", "Folders Report Current && Subs", the
// "Folder Sizes" option and the folder size measuring.
//
// Both reports give one row per folder below the folder open in Dir1 (never
// that folder itself). The walks move Dir1 through the tree and put it back;
// they take only real subfolders on the same file system: a link to a folder
// and a folder of another file system get no row and are not measured, and
// a folder that cannot be opened is left out.
//
// Measuring adds the lengths of the files File1 lists (the reports switch the
// filter to "*.*" for the run) in a folder and everything below it. While a
// report runs, every subtree total the walk finishes is kept, so the tree
// report reads each folder's files once: the rows below a measured folder
// take their totals from what its measuring already found, which is exactly
// what measuring them afresh would give.

#include "app/form1.h"
#include "app/yield.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "report/texts.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QHash>
#include <QLineEdit>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Folder entries (files and subfolders) the tree report keeps read at most,
// for the rows below a measured folder; past this it reads those folders
// again when it gets to them.
constexpr std::size_t kKeptEntries = 500'000;

// What one folder report keeps while it runs.
struct FolderRun {
    // The tree report keeps, by folder path, the subtree total and the read
    // of every folder whose measuring finished, for the rows below; each is
    // taken out when its row is made.
    bool keep = false;
    QHash<QByteArray, qint64> totals;
    QHash<QByteArray, fsread::FolderPtr> reads;
    std::size_t keptEntries = 0;
    // The folders above the one being measured, as read on the way down.
    std::vector<fsread::FolderPtr> up;
    // Dir1 could not be brought back to a folder of the walk (it vanished
    // meanwhile): the measuring of the row ends there.
    bool lost = false;

    fsread::FolderPtr takeRead(const QByteArray &path)
    {
        fsread::FolderPtr read = reads.take(path);
        if (read)
            keptEntries -= read->files.size() + read->folders.size();
        return read;
    }
    void keepRead(const fsread::FolderPtr &read)
    {
        const std::size_t n = read->files.size() + read->folders.size();
        if (keptEntries + n > kKeptEntries)
            return;
        reads.insert(read->path, read);
        keptEntries += n;
    }
};

QHash<const Form1 *, FolderRun *> &runs()
{
    static QHash<const Form1 *, FolderRun *> r;
    return r;
}

// Registers a run for the length of a report.
class RunScope {
public:
    RunScope(const Form1 *form, bool keep)
        : m_form(form)
    {
        m_run.keep = keep;
        runs().insert(form, &m_run);
    }
    ~RunScope() { runs().remove(m_form); }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;
    FolderRun &run() { return m_run; }

private:
    const Form1 *m_form;
    FolderRun m_run;
};

bool canOpen(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Puts Dir1 back on a folder it showed before (as read then).
bool returnTo(Form1 *f, const fsread::FolderPtr &folder)
{
    return f->Dir1->path() == folder->path || f->Dir1->setFolder(folder);
}

enum class Step { Added, Skipped, Overrun };

// The row of one subfolder (path) of the folder Dir1 shows (parent),
// measured when "Folder Sizes" is ticked. A folder that cannot be opened
// gets no row. With needRead, the folder's read is handed back in read.
Step reportFolder(Form1 *f, FolderRun &run, const fsread::FolderPtr &parent, const QByteArray &path, bool needRead,
                  fsread::FolderPtr &read)
{
    const bool sized = f->size->isChecked();
    std::optional<qint64> known;
    read.reset();
    if (run.keep) {
        const auto it = run.totals.constFind(path);
        if (it != run.totals.constEnd()) {
            known = *it;
            run.totals.erase(it);
        }
        read = run.takeRead(path);
    }
    if (!read && (needRead || (sized && !known))) {
        read = fsread::readFolder(path);
        if (!read->ok)
            return Step::Skipped;
    } else if (!read && !known && !canOpen(path)) {
        return Step::Skipped;
    }

    f->swapLamps();
    f->widen(0, texts::bytesView(path), 85);
    f->foldersize = 0;
    int result;
    if (sized) {
        if (known) {
            f->foldersize = *known;
        } else {
            // Dir1 into the folder, the walk, and Dir1 back.
            run.lost = false;
            run.up.push_back(parent);
            if (f->Dir1->setFolder(read))
                f->scan();
            run.up.pop_back();
            returnTo(f, parent);
            // The walk kept this folder's own total and read; they are used
            // here and now.
            run.totals.remove(path);
            run.takeRead(path);
        }
        const QByteArray text = texts::sizeText(f->foldersize);
        f->widen(2, texts::bytesView(text), 100);
        result = f->appendAndCount({texts::bytesView(path), " ", texts::bytesView(text), {}});
    } else {
        result = f->appendAndCount({texts::bytesView(path), {}, {}, {}});
    }
    if (result == ReportStore::kCapacityError) {
        f->listOverrun();
        return Step::Overrun;
    }
    return Step::Added;
}

// Every way out of a report: Dir1 on the starting folder, processing mode
// left, the default pointer, and the user's filter put back.
void finishReport(Form1 *f, const fsread::FolderPtr &start, const QString &savedFilter)
{
    if (start)
        returnTo(f, start);
    f->stopprocessing();
    f->setMousePointer(Form1::Default);
    f->filtertxt->setText(savedFilter);
}

} // namespace

void Form1::dirreportbttn_Click()
{
    const QString savedFilter = filtertxt->text();
    filtertxt->setText(QStringLiteral("*.*"));
    setMousePointer(Hourglass);
    startprocessing();
    stopflag = 0;
    const fsread::FolderPtr here = Dir1->folder();
    {
        RunScope scope(this, false);
        const int n = here ? int(here->folders.size()) : 0;
        for (int i = 0; i < n; ++i) {
            eventyield::yieldToEvents();
            if (stopflag == 1)
                break;
            const fsread::Entry &sub = here->folders[std::size_t(i)];
            if (!fsread::isWalkable(*here, sub))
                continue;
            fsread::FolderPtr read;
            const QByteArray path = fsread::joinPath(here->path, sub.name);
            if (reportFolder(this, scope.run(), here, path, false, read) == Step::Overrun)
                break;
        }
    }
    finishReport(this, here, savedFilter);
}

void Form1::fldSubBttn_Click()
{
    const QString savedFilter = filtertxt->text();
    filtertxt->setText(QStringLiteral("*.*"));
    stopflag = 0;
    setMousePointer(Hourglass);
    startprocessing();
    const fsread::FolderPtr start = Dir1->folder();
    {
        RunScope scope(this, true);
        scan_dir();
    }
    finishReport(this, start, savedFilter);
}

void Form1::scan_dir()
{
    // One row for every folder below the folder Dir1 shows, depth first;
    // Dir1 is back on that folder at the end.
    FolderRun *run = runs().value(this);
    const fsread::FolderPtr here = Dir1->folder();
    if (!run || !here)
        return;
    const int n = int(here->folders.size());
    for (int i = 0; i < n; ++i) {
        eventyield::yieldToEvents();
        if (stopflag == 1)
            return;
        const fsread::Entry &sub = here->folders[std::size_t(i)];
        if (!fsread::isWalkable(*here, sub))
            continue;
        fsread::FolderPtr read;
        const Step step = reportFolder(this, *run, here, fsread::joinPath(here->path, sub.name), true, read);
        if (step == Step::Overrun || stopflag == 1)
            return;
        if (step == Step::Skipped || !Dir1->setFolder(read))
            continue;
        scan_dir();
        if (!returnTo(this, here))
            return;
    }
}

void Form1::scan()
{
    // Adds to foldersize the lengths of the files File1 lists in the folder
    // Dir1 shows and in every folder below it; on a normal end Dir1 stands
    // in the parent. A stop returns from every level at once.
    FolderRun *run = runs().value(this);
    const fsread::FolderPtr here = Dir1->folder();
    if (!here)
        return;
    const qint64 before = foldersize;
    for (const fsread::Entry &sub : here->folders) {
        if (!fsread::isWalkable(*here, sub))
            continue;
        if (!Dir1->setPath(fsread::joinPath(here->path, sub.name)))
            continue; // cannot be opened: nothing of it is counted
        if (run)
            run->up.push_back(here);
        scan();
        if (run)
            run->up.pop_back();
        if (stopflag == 1 || (run && run->lost))
            return;
        if (!returnTo(this, here)) {
            if (run)
                run->lost = true;
            return;
        }
    }
    // File1 follows Dir1, so it lists this folder's files.
    const int files = File1->listCount();
    for (int j = 0; j < files; ++j) {
        swapLamps();
        eventyield::yieldToEvents();
        if (stopflag == 1)
            return;
        const fsread::Entry &file = File1->entry(j);
        if (file.statOk) // a length that cannot be read counts nothing
            foldersize += file.size;
    }
    if (run && run->keep) {
        run->totals.insert(here->path, foldersize - before);
        run->keepRead(here);
    }
    // One level up. Within a report the walk has the parent as it read it
    // on the way down and shows that again rather than reading it once
    // more; the process's working folder is left alone (nothing here uses
    // it).
    if (run && !run->up.empty())
        Dir1->setFolder(run->up.back());
    else
        moveparentdir();
}

void Form1::size_Click()
{
    if (size->isChecked())
        dialogs::message(this, dialogs::Icon::Critical, QStringLiteral("Warning!!!!!!!!!!!"),
                         QStringLiteral("Turning this option on will greatly slow down processing of the report!"));
}
