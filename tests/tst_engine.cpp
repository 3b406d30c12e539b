// The scans without a window: walks that never leave their tree, trees
// deeper than the longest path under the usual limit of open descriptors,
// and stops that are seen at once and open nothing more.

#include "report/reportbuilder.h"
#include "report/texts.h"
#include "scan/readahead.h"
#include "scan/scans.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Watches a scan: counts yields, keeps the folders it stood in and the
// folders it could not read, and asks for a stop when told to.
struct Watcher : scan::Observer {
    std::function<void(Watcher &)> atYield;
    int yields = 0;
    bool stop = false;
    int yieldsAfterStop = 0;
    int standInsAfterStop = 0;
    QByteArrayList stoodIn;
    QByteArrayList unreadable;

    void yield() override
    {
        ++yields;
        if (stop)
            ++yieldsAfterStop;
        if (atYield)
            atYield(*this);
    }
    bool stopRequested() override { return stop; }
    void standIn(const fsread::FolderPtr &folder) override
    {
        stoodIn << folder->path;
        if (stop)
            ++standInsAfterStop;
    }
    void cannotRead(const QByteArray &path, int) override { unreadable << path; }
};

// The report rows as "folder|name|size", paths below root made relative.
QStringList rows(const ReportBuilder &report, const QByteArray &root)
{
    QStringList out;
    for (qint64 r = 2; r < report.store().rowCount(); ++r) {
        QByteArray folder = report.store().cellBytes(r, 0);
        if (folder.startsWith(root + '/'))
            folder = folder.mid(root.size() + 1);
        out << QString::fromUtf8(folder + '|' + report.store().cellBytes(r, 1) + '|'
                                 + report.store().cellBytes(r, 2));
    }
    return out;
}

void makeFile(const QByteArray &path, qint64 size)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QVERIFY(::ftruncate(fd, size) == 0);
    ::close(fd);
}

void makeFolder(const QByteArray &path)
{
    QVERIFY(::mkdir(path.constData(), 0755) == 0);
}

int openDescriptors()
{
    int n = 0;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

// A chain of levels folders named name below fd, each holding a file "f"
// of one byte, made relative to the level above so it can go on past the
// longest path.
void makeChain(const QByteArray &top, const char *name, int levels)
{
    int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    for (int i = 0; i < levels; ++i) {
        QVERIFY(::mkdirat(fd, name, 0755) == 0);
        const int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        QVERIFY(next >= 0);
        fd = next;
        const int f = ::openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(f >= 0 && ::ftruncate(f, 1) == 0);
        ::close(f);
    }
    ::close(fd);
}

// Removes such a chain from the bottom up, holding one descriptor at a time.
void removeChain(const QByteArray &top, const char *name)
{
    int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int depth = 0;
    for (int next; (next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0; ++depth) {
        ::close(fd);
        fd = next;
    }
    for (; depth > 0; --depth) {
        ::unlinkat(fd, "f", 0);
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = up;
        ::unlinkat(fd, name, AT_REMOVEDIR);
    }
    ::close(fd);
}

// Lowers the limit of open descriptors for the length of a test.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lower = m_saved;
        lower.rlim_cur = std::min(soft, m_saved.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lower);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

// Sets the number of reader threads for the length of a test.
class ReadersScope {
public:
    explicit ReadersScope(int readers)
        : m_saved(scan::ReadAhead::readers())
    {
        scan::ReadAhead::setReaders(readers);
    }
    ~ReadersScope() { scan::ReadAhead::setReaders(m_saved); }

private:
    int m_saved;
};

enum Scan { FileTree, SizedFolderTree, SizedFolders };

scan::End run(Scan kind, const QByteArray &start, ReportBuilder &report, Watcher &watcher,
             const std::function<void()> &afterStartRead = {})
{
    const fsread::FolderPtr folder = fsread::readFolder(start);
    if (afterStartRead)
        afterStartRead();
    switch (kind) {
    case FileTree:
        return scan::listFileTree(folder, NamePattern(QStringLiteral("*.*")), report, watcher);
    case SizedFolderTree:
        return scan::reportFolders(folder, true, true, report, watcher);
    case SizedFolders:
        return scan::reportFolders(folder, false, true, report, watcher);
    }
    return scan::End::Done;
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    // A subfolder replaced after its parent was read and before the walk
    // (or a reader ahead of it) opens it, by a link to a folder outside the
    // tree or by another folder moved into its place, is skipped as one
    // that cannot be opened: nothing outside the tree is listed or counted.
    void replacedSubfolderIsNotEntered_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("byLink");
        QTest::addColumn<int>("readers");
        QTest::addColumn<QStringList>("expected");
        const QStringList files{"A||", "|a| 1", "C||", "|c| 3"};
        const QStringList sized{"A| | 1", "C| | 3"};
        for (const int readers : {0, 4}) {
            const QByteArray r = readers ? ", read ahead" : "";
            QTest::newRow("files, link" + r) << int(FileTree) << true << readers << files;
            QTest::newRow("files, other folder" + r) << int(FileTree) << false << readers << files;
            QTest::newRow("sizes, link" + r) << int(SizedFolderTree) << true << readers << sized;
            QTest::newRow("sizes, other folder" + r) << int(SizedFolderTree) << false << readers << sized;
        }
    }
    void replacedSubfolderIsNotEntered()
    {
        QFETCH(int, kind);
        QFETCH(bool, byLink);
        QFETCH(int, readers);
        QFETCH(QStringList, expected);
        const ReadersScope scope(readers);
        QTemporaryDir tree, outside;
        const QByteArray root = QFile::encodeName(tree.path());
        const QByteArray away = QFile::encodeName(outside.path());
        for (const char *d : {"A", "B", "C"})
            makeFolder(root + '/' + d);
        makeFile(root + "/A/a", 1);
        makeFile(root + "/B/b", 2);
        makeFile(root + "/C/c", 3);
        makeFolder(away + "/other");
        makeFile(away + "/other/secret", 1000);

        // The start has been read; B is swapped before anything opens it.
        const auto swap = [&] {
            QVERIFY(::rename((root + "/B").constData(), (away + "/B").constData()) == 0);
            if (byLink)
                QVERIFY(::symlink((away + "/other").constData(), (root + "/B").constData()) == 0);
            else
                QVERIFY(::rename((away + "/other").constData(), (root + "/B").constData()) == 0);
        };
        Watcher watcher;
        ReportBuilder report;
        QCOMPARE(run(Scan(kind), root, report, watcher, swap), scan::End::Done);
        QStringList got = rows(report, root);
        for (QString &r : got) // file rows: name and size only
            if (r.startsWith('|'))
                r = r.section('|', 0, 2);
        QCOMPARE(got, expected);
        QCOMPARE(watcher.unreadable, QByteArrayList{root + "/B"});
        QCOMPARE(watcher.stoodIn.last(), root);
    }

    // A chain of 2,000 folders, far past the longest path, is listed and
    // totalled in full with the usual limit of 1,024 open descriptors, and
    // each walk gives back every descriptor it took.
    void deepChainIsWalkedInFull()
    {
        constexpr int kLevels = 2000;
        QTemporaryDir tree;
        const QByteArray root = QFile::encodeName(tree.path());
        makeChain(root, "ddd", kLevels);
        QByteArray deepest = root;
        for (int i = 0; i < kLevels; ++i)
            deepest += "/ddd";
        QVERIFY(deepest.size() > PATH_MAX);
        const int before = openDescriptors();
        for (const Scan kind : {FileTree, SizedFolderTree}) {
            ReportBuilder report;
            Watcher watcher;
            {
                DescriptorLimit limit(1024);
                QCOMPARE(run(kind, root, report, watcher), scan::End::Done);
            }
            QCOMPARE(openDescriptors(), before);
            QVERIFY(watcher.unreadable.isEmpty());
            const ReportStore &store = report.store();
            const qint64 last = store.rowCount() - 1;
            if (kind == FileTree) {
                QCOMPARE(last - 1, qint64(2 * kLevels));
                QCOMPARE(store.cellBytes(last - 1, 0), deepest);
                QCOMPARE(store.cellBytes(last, 1), QByteArray("f"));
            } else {
                QCOMPARE(last - 1, qint64(kLevels));
                QCOMPARE(store.cellBytes(2, 2), ' ' + QByteArray::number(kLevels));
                QCOMPARE(store.cellBytes(last, 0), deepest);
                QCOMPARE(store.cellBytes(last, 2), QByteArray(" 1"));
            }
        }
        removeChain(root, "ddd");
    }

    // A stop asked for at a yield is seen before anything else happens: no
    // further yield, no further folder entered (the walk only goes back to
    // its start), even among many empty folders.
    void stopAmongManyEmptyFolders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stopAtYield");
        QTest::addColumn<QStringList>("expected");
        // Sized: yield 1 before X, then one on entering each empty folder.
        QTest::newRow("sizes, current") << int(SizedFolders) << 3 << QStringList{"X| | 0"};
        QTest::newRow("sizes, tree") << int(SizedFolderTree) << 3 << QStringList{"X| | 0"};
        // Files: yield 1 at the start, 2 in X, 3 in X's first folder.
        QTest::newRow("files, tree") << int(FileTree) << 3 << QStringList{};
    }
    void stopAmongManyEmptyFolders()
    {
        QFETCH(int, kind);
        QFETCH(int, stopAtYield);
        QFETCH(QStringList, expected);
        QTemporaryDir tree;
        const QByteArray root = QFile::encodeName(tree.path());
        makeFolder(root + "/X");
        for (int i = 0; i < 300; ++i)
            makeFolder(root + "/X/e" + QByteArray::number(i));
        Watcher watcher;
        watcher.atYield = [stopAtYield](Watcher &w) {
            if (w.yields == stopAtYield)
                w.stop = true;
        };
        ReportBuilder report;
        QCOMPARE(run(Scan(kind), root, report, watcher), scan::End::Stopped);
        QCOMPARE(watcher.yieldsAfterStop, 0);
        QVERIFY2(watcher.standInsAfterStop <= 1, qPrintable(QString::number(watcher.standInsAfterStop)));
        QCOMPARE(watcher.stoodIn.last(), root);
        QCOMPARE(rows(report, root), expected);
    }

    // A stop while the readers are busy ahead of the walk, in a tree where
    // a folder vanishes while it is being read: the rows made before the
    // stop are those of an undisturbed walk, and no reader is left running.
    void stopWhileReadersAreBusy()
    {
        QTemporaryDir tree;
        const QByteArray root = QFile::encodeName(tree.path());
        for (int d = 0; d < 60; ++d) {
            const QByteArray folder = root + "/D" + QByteArray::number(100 + d);
            makeFolder(folder);
            for (int f = 0; f < 20; ++f)
                makeFile(folder + "/f" + QByteArray::number(100 + f), d * 100 + f);
        }
        ReportBuilder whole;
        {
            const ReadersScope scope(0);
            Watcher watcher;
            QCOMPARE(run(FileTree, root, whole, watcher), scan::End::Done);
        }
        const QStringList all = rows(whole, root);
        QCOMPARE(all.size(), 60 * 21);

        // D150 goes while a reader reads it: its files, then the folder.
        const QByteArray doomed = root + "/D150";
        struct stat st {};
        QVERIFY(::stat(doomed.constData(), &st) == 0);
        const ino_t doomedIno = st.st_ino;
        fsread::setBeforeStatHook([doomedIno, doomed](int dirfd, const char *name) {
            struct stat here {};
            if (std::strcmp(name, "f105") != 0 || ::fstat(dirfd, &here) != 0 || here.st_ino != doomedIno)
                return;
            for (int f = 0; f < 20; ++f)
                ::unlinkat(dirfd, ("f" + QByteArray::number(100 + f)).constData(), 0);
            ::rmdir(doomed.constData());
        });
        const auto threads = [] {
            return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        };
        const qsizetype threadsBefore = threads();
        ReportBuilder stopped;
        Watcher watcher;
        watcher.atYield = [&doomed](Watcher &w) {
            if (w.yields != 200)
                return;
            // The readers are far ahead: the stop comes once D150 has gone.
            QDeadlineTimer deadline(10000);
            while (::access(doomed.constData(), F_OK) == 0 && !deadline.hasExpired())
                QThread::msleep(1);
            w.stop = true;
        };
        const scan::End end = run(FileTree, root, stopped, watcher);
        fsread::setBeforeStatHook({});
        QCOMPARE(end, scan::End::Stopped);
        QVERIFY(::access(doomed.constData(), F_OK) != 0); // it went during its read
        const QStringList before = rows(stopped, root);
        QVERIFY(before.size() > 150);
        QCOMPARE(before, all.mid(0, before.size()));
        QCOMPARE(threads(), threadsBefore); // no reader left running
    }
};

QTEST_APPLESS_MAIN(TestEngine)
#include "tst_engine.moc"
