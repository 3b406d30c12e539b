// "Add Files Current Folder Only" and "Add Files Current Folder and Subs" on
// small fixture trees: rows and their order, widening, the counter, stop,
// overrun, and the awkward cases real file systems bring.

#include "support/testutil.h"

#include "app/yield.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "navigation/fsread.h"
#include "report/texts.h"
#include "ui/reportgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Row = QList<QByteArray>;

// Collects the four cells of every row from row 2 down; rows 0 and 1 are not report rows, which is
// why the counter in Label4 is compared against rows() minus 2 elsewhere.
QList<Row> reportRows(Form1 &f)
{
    QList<Row> rows;
    for (qint64 r = 2; r < f.Grid->rows(); ++r)
        rows << Row{testutil::cell(f, r, 0), testutil::cell(f, r, 1), testutil::cell(f, r, 2), testutil::cell(f, r, 3)};
    return rows;
}

// A folder row carries its full path in column 0 and leaves the name, size and date cells empty.
Row folderRow(const QByteArray &path)
{
    return {path, "", "", ""};
}

// A file row leaves the folder cell empty and formats size and date with the same texts helpers
// the report uses, so expectations follow their formatting instead of spelling it out.
Row fileRow(const QByteArray &name, qint64 size, qint64 mtime)
{
    return {"", name, texts::sizeText(size), texts::dateText(mtime)};
}

// A file whose details cannot be read shows "error" in both the size and the date cell.
Row errorRow(const QByteArray &name)
{
    return {"", name, "error", "error"};
}

// Removes a tree deeper than the longest path, one level at a time.
void removeDeep(const QByteArray &top, const char *name)
{
    // Works through descriptors only: each level is opened with openat relative to the one above,
    // because the full path of the deeper levels is longer than PATH_MAX and cannot be passed to
    // open.
    const int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    int depth = 0;
    int cur = fd;
    std::vector<int> fds{fd};
    for (;;) {
        const int next = ::openat(cur, name, O_RDONLY | O_DIRECTORY);
        if (next < 0)
            break;
        fds.push_back(next);
        cur = next;
        ++depth;
    }
    // Walks back from the deepest level: removes its file "f", closes it, then removes it from its
    // parent's descriptor; at i == 0 only the top's "f" goes and the top folder itself stays.
    for (std::size_t i = fds.size(); i-- > 0;) {
        ::unlinkat(fds[i], "f", 0);
        if (i > 0) {
            ::close(fds[i]);
            ::unlinkat(fds[i - 1], name, AT_REMOVEDIR);
        }
    }
    ::close(fd);
}

// Two distinct modification times, so a wrong date in the Date column shows up as a mismatch.
constexpr qint64 T1 = 1'000'000'000; // 2001-09-09
constexpr qint64 T2 = 1'500'000'000; // 2017-07-14
} // namespace

// Each slot builds its own small tree, opens a window on it, clicks one of the two listing buttons
// and compares the grid's rows, the counter and the restored window state.
class TestFileListing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testutil::configureApp(); }
    // Runs after every slot so that a yield or stat hook set by one test cannot fire during the
    // next.
    void cleanup()
    {
        eventyield::clearHook();
        fsread::setBeforeStatHook({});
    }

    // "*.txt" matches "A.TXT" too, so the filter ignores case; c.doc is left out and
    // sub/deeper.txt is not reached because only the current folder is listed.
    void currentFolderListsMatchingFiles()
    {
        testutil::Tree t;
        t.file("f/b.txt", 1234, T1);
        t.file("f/A.TXT", 12345, T2);
        t.file("f/c.doc", 1, T1);
        t.file("f/sub/deeper.txt", 1, T1);
        testutil::Window w(t.path("f"));
        w->filtertxt->setText(QStringLiteral("*.txt"));
        w->addbttn->click();
        QCOMPARE(reportRows(*w.form),
                 (QList<Row>{folderRow(t.path("f")), fileRow("A.TXT", 12345, T2), fileRow("b.txt", 1234, T1)}));
        // The counter is 3: one folder row plus two file rows.
        QCOMPARE(w->Label4->text(), QStringLiteral("3"));
        QCOMPARE(w->mousePointer(), Form1::Default);
        QVERIFY(!w->busy() && !w->addbttn->isHidden() && w->Dir1->isEnabled());
        // " 12345" needs 600 twips; the Size column grows and records 6.
        QCOMPARE(w->Grid->colWidth(2), 600);
        QCOMPARE(w->recordedLength(2), 6);
        QCOMPARE(w->Grid->colWidth(1), 810);
        QCOMPARE(w->recordedLength(1), 9); // "File Name" is wider still
        // The Date column records the longer of the date text and the 9-character header.
        const int dateChars = texts::charCount(texts::dateText(T2));
        QCOMPARE(w->recordedLength(3), dateChars > 9 ? dateChars : 9);

        // Rows accumulate; a folder with no matching file still gives its row.
        w->filtertxt->setText(QStringLiteral("*.none"));
        w->addbttn->click();
        // Rows accumulate: 2 top rows + 3 from the first run + 1 folder row from the second gives
        // 6.
        QCOMPARE(w->Grid->rows(), 6);
        QCOMPARE(reportRows(*w.form).last(), folderRow(t.path("f")));
        QCOMPARE(w->Label4->text(), QStringLiteral("4"));
    }

    // 40 characters at 100 twips each is 4000, exactly the cap, so the column widens; 41 would
    // need 4100, so it keeps its starting 525 twips and recorded length 7.
    void folderColumnCap_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("recorded");
        QTest::newRow("40 characters widen to the cap") << 40 << 4000 << 40;
        QTest::newRow("41 characters leave it") << 41 << 525 << 7;
    }
    void folderColumnCap()
    {
        QFETCH(int, length);
        QFETCH(int, width);
        QFETCH(int, recorded);
        testutil::Tree t;
        // Subtracts the root's length and one for the slash so the folder's full path is exactly
        // `length` characters.
        const int pad = length - int(t.root().size()) - 1;
        QVERIFY(pad > 0);
        const QByteArray folder = t.mkdir(QByteArray(pad, 'd'));
        QCOMPARE(folder.size(), length);
        testutil::Window w(folder);
        w->addbttn->click();
        QCOMPARE(reportRows(*w.form), (QList<Row>{folderRow(folder)}));
        QCOMPARE(w->Grid->colWidth(0), width);
        QCOMPARE(w->recordedLength(0), recorded);
    }

    // Folders are entered depth-first in name order, so D comes right after B; a folder gets a row
    // only when it holds a matching file, yet E is still walked, which is how F is reached.
    void treeRowsComeDepthFirst()
    {
        testutil::Tree t;
        t.file("A/a.txt", 1, T1);
        t.file("A/B/b.txt", 2, T1);
        t.file("A/B/D/d.txt", 3, T1);
        t.file("A/C/c.txt", 4, T1);
        t.file("A/C/skip.doc", 4, T1);
        t.file("A/E/only.doc", 4, T1); // no match: no row, still walked
        t.file("A/E/F/f.txt", 5, T1);
        testutil::Window w(t.path("A"));
        w->filtertxt->setText(QStringLiteral("*.txt"));
        w->filesubsbttn->click();
        QCOMPARE(reportRows(*w.form),
                 (QList<Row>{folderRow(t.path("A")), fileRow("a.txt", 1, T1),
                             folderRow(t.path("A/B")), fileRow("b.txt", 2, T1),
                             folderRow(t.path("A/B/D")), fileRow("d.txt", 3, T1),
                             folderRow(t.path("A/C")), fileRow("c.txt", 4, T1),
                             folderRow(t.path("A/E/F")), fileRow("f.txt", 5, T1)}));
        // After the walk Dir1 and File1 are back on the start folder.
        QCOMPARE(w->Dir1->path(), t.path("A"));
        QCOMPARE(w->File1->path(), t.path("A"));
        // 10 rows: five folders with one matching file each.
        QCOMPARE(w->Label4->text(), QStringLiteral("10"));
        QCOMPARE(w->Label3->text(), QStringLiteral("Processing Files Please Wait!"));
        QVERIFY(!w->busy());
    }

    // The start folder holds only other.doc, so its row is left out and the first row is the
    // long-named subfolder's.
    void startFolderWithoutMatchesWidensButGivesNoRow()
    {
        testutil::Tree t;
        const QByteArray longName(30, 'x');
        t.file("s/" + longName + "/z.txt", 1, T1);
        t.file("s/other.doc", 1, T1);
        testutil::Window w(t.path("s"));
        w->filtertxt->setText(QStringLiteral("*.txt"));
        w->filesubsbttn->click();
        QCOMPARE(reportRows(*w.form),
                 (QList<Row>{folderRow(t.path("s/" + longName)), fileRow("z.txt", 1, T1)}));
    }

    void stopAtAnExactFile_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::newRow("current folder") << false;
        QTest::newRow("tree") << true;
    }
    // The hook runs at each yield; in the tree case it counts only yields while Dir1 is on
    // top/sub/deep, in the other every yield, and clicks Cancel on the third.
    void stopAtAnExactFile()
    {
        QFETCH(bool, tree);
        testutil::Tree t;
        for (const char *n : {"1", "2", "3", "4"})
            t.file(QByteArray("top/") + n, 1, T1);
        for (const char *n : {"5", "6", "7"})
            t.file(QByteArray("top/sub/deep/") + n, 1, T1);
        t.file("top/sub/later/8", 1, T1);
        testutil::Window w(t.path("top"));
        // Stop during the yield before the second file of the deepest folder
        // (the tree) or before the third file (one folder).
        int calls = 0;
        eventyield::setHook([&] {
            if (tree ? (w->Dir1->path() == t.path("top/sub/deep") && ++calls == 3) : ++calls == 3)
                w->Cancel->click();
        });
        (tree ? w->filesubsbttn : w->addbttn)->click();
        const QList<Row> expected = tree
            ? QList<Row>{folderRow(t.path("top")), fileRow("1", 1, T1), fileRow("2", 1, T1), fileRow("3", 1, T1),
                         fileRow("4", 1, T1), folderRow(t.path("top/sub/deep")), fileRow("5", 1, T1)}
            : QList<Row>{folderRow(t.path("top")), fileRow("1", 1, T1), fileRow("2", 1, T1)};
        QCOMPARE(reportRows(*w.form), expected);
        QCOMPARE(w->Label4->text(), QString::number(expected.size()));
        // A stop still puts Dir1 back on the start and leaves stopflag set to 1.
        QCOMPARE(w->Dir1->path(), t.path("top"));
        QCOMPARE(w->stopflag, qint16(1));
        QVERIFY(!w->busy() && w->Label3->isHidden() && !w->Cancel->isVisible());
        QCOMPARE(w->mousePointer(), Form1::Default);

        // The next run clears the stop and lists everything.
        eventyield::clearHook();
        (tree ? w->filesubsbttn : w->addbttn)->click();
        // The second run lists everything once more: in the tree, top with 4 files, deep with 3
        // and later with 1 give 5 + 4 + 2 = 11 rows; in the current folder, top with 4 files gives
        // 5.
        QCOMPARE(w->Grid->rows() - 2, expected.size() + (tree ? 11 : 5));
    }

    // Capacity includes the two top rows: 2 leaves no room even for the folder row; 4 fits o and a
    // and overruns on b; 7 fits o, a, b, o/x/y and c (o/x has no file, so no row) and overruns on
    // d.
    void overrunOnASmallGrid_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<qint64>("capacity");
        QTest::newRow("current folder, full at the start") << false << qint64(2);
        QTest::newRow("current folder, full on a file") << false << qint64(4);
        QTest::newRow("tree, full in a deep folder") << true << qint64(7);
    }
    void overrunOnASmallGrid()
    {
        QFETCH(bool, tree);
        QFETCH(qint64, capacity);
        testutil::Tree t;
        t.file("o/a", 1, T1);
        t.file("o/b", 1, T1);
        t.file("o/x/y/c", 1, T1);
        t.file("o/x/y/d", 1, T1);
        t.file("o/z/e", 1, T1);
        testutil::Window w(t.path("o"), capacity);
        (tree ? w->filesubsbttn : w->addbttn)->click();
        // The overrun message appears once, the grid holds exactly `capacity` rows and the counter
        // leaves out the two top rows.
        QCOMPARE(w.seam.count(QStringLiteral("List Overrun")), 1);
        QCOMPARE(w->Grid->rows(), capacity);
        QCOMPARE(w->Label4->text(), QString::number(capacity - 2));
        QCOMPARE(w->stopflag, qint16(1));
        QCOMPARE(w->Dir1->path(), t.path("o"));
        QVERIFY(!w->busy());
        if (tree)
            QCOMPARE(reportRows(*w.form).last(), fileRow("c", 1, T1));
    }

    // Names are compared as bytes, so the expected order puts "bad…" before "broken" and
    // "tab\tname" before "target".
    void awkwardNamesAndFiles()
    {
        testutil::Tree t;
        t.file("h/bad\xff\xfe.bin", 77, T2);
        t.file("h/tab\tname", 5, T1);
        t.file("h/target", 42, T2);
        t.file("h/vanishing", 3, T1);
        // The working link reports its target's size and time; the link to "nowhere" cannot be
        // followed, so its details fail and it gets an error row.
        QVERIFY(::symlink("target", t.path("h/link").constData()) == 0);
        QVERIFY(::symlink("nowhere", t.path("h/broken").constData()) == 0);
        testutil::Window w(t.path("h"));
        // The hook runs just before each file's details are read and removes "vanishing" at that
        // moment, so the file is listed but its details fail.
        fsread::setBeforeStatHook([](int dirfd, const char *name) {
            if (qstrcmp(name, "vanishing") == 0)
                ::unlinkat(dirfd, name, 0);
        });
        w->addbttn->click();
        QCOMPARE(reportRows(*w.form),
                 (QList<Row>{folderRow(t.path("h")), fileRow("bad\xff\xfe.bin", 77, T2), errorRow("broken"),
                             fileRow("link", 42, T2), fileRow("tab\tname", 5, T1), fileRow("target", 42, T2),
                             errorRow("vanishing")}));
        // Shown with replacement marks, stored as the file system's bytes.
        QVERIFY(w->Grid->store().cellText(3, 1).contains(QChar(0xFFFD)));
        ::unlink(t.path("h/bad\xff\xfe.bin").constData());
    }

    // The link ".." inside real would loop back to w, and jump points into another tree; neither
    // is entered, so r.txt appears once and outside.txt never does.
    void walkNeverFollowsLinksNorLeavesTheVolume()
    {
        testutil::Tree t;
        testutil::Tree elsewhere;
        t.file("w/a.txt", 1, T1);
        t.file("w/real/r.txt", 2, T1);
        elsewhere.file("outside.txt", 3, T1);
        QVERIFY(::symlink("..", t.path("w/real/loop").constData()) == 0);
        QVERIFY(::symlink(elsewhere.root().constData(), t.path("w/jump").constData()) == 0);
        testutil::Window w(t.path("w"));
        // Dir1's list holds real and jump.
        QCOMPARE(w->Dir1->listCount(), 2); // the link to a folder is listed
        w->filesubsbttn->click();
        QCOMPARE(reportRows(*w.form), (QList<Row>{folderRow(t.path("w")), fileRow("a.txt", 1, T1),
                                                  folderRow(t.path("w/real")), fileRow("r.txt", 2, T1)}));
    }

    void walkStaysOnItsVolume()
    {
        // /dev and the memory volume below it are two volumes on most systems.
        struct stat dev {}, shm {};
        // Skips unless /dev and /dev/shm carry different device numbers and /dev/shm is writable.
        if (::stat("/dev", &dev) != 0 || ::stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev
            || ::access("/dev/shm", W_OK) != 0)
            QSKIP("no separate volume below /dev here");
        // The process id keeps the marker name apart from other runs; the marker makes sure
        // /dev/shm is not empty while the walk runs.
        const QByteArray marker = "/dev/shm/folderscan-volume-" + QByteArray::number(::getpid());
        ::close(::open(marker.constData(), O_CREAT | O_WRONLY, 0644));
        testutil::Window w("/dev");
        w->filesubsbttn->click();
        ::unlink(marker.constData());
        for (const Row &r : reportRows(*w.form))
            QVERIFY2(!r[0].startsWith("/dev/shm"), r[0].constData());
        QCOMPARE(w->Dir1->path(), QByteArray("/dev"));
    }

    void subfolderThatCannotBeOpenedIsSkipped_data()
    {
        QTest::addColumn<bool>("vanish");
        QTest::newRow("vanished during the walk") << true;
        QTest::newRow("no permission") << false;
    }
    // Both cases leave b-shut unopenable when the walk reaches it; it gets no row, and the walk
    // goes on to c.
    void subfolderThatCannotBeOpenedIsSkipped()
    {
        QFETCH(bool, vanish);
        // The superuser is not kept out by mode 0, so that case cannot be made to fail.
        if (!vanish && ::geteuid() == 0)
            QSKIP("permissions do not hold for the superuser");
        testutil::Tree t;
        t.file("u/a.txt", 1, T1);
        t.mkdir("u/b-shut");
        t.file("u/c/c.txt", 2, T1);
        testutil::Window w(t.path("u"));
        if (vanish) {
            // The folder goes after its parent was read, before the walk opens it.
            eventyield::setHook([&] { ::rmdir(t.path("u/b-shut").constData()); });
        } else {
            t.file("u/b-shut/hidden.txt", 3, T1);
            // hidden.txt must never appear, proving the folder was not read.
            QVERIFY(::chmod(t.path("u/b-shut").constData(), 0) == 0);
        }
        w->filesubsbttn->click();
        ::chmod(t.path("u/b-shut").constData(), 0755);
        QCOMPARE(reportRows(*w.form), (QList<Row>{folderRow(t.path("u")), fileRow("a.txt", 1, T1),
                                                  folderRow(t.path("u/c")), fileRow("c.txt", 2, T1)}));
        QCOMPARE(w->Dir1->path(), t.path("u"));
    }

    // Each level is created and opened through the descriptor of the level above, since full paths
    // soon pass PATH_MAX.
    void treeDeeperThanTheLongestPathIsListedInFull()
    {
        testutil::Tree t;
        // Levels of one long-named folder, each with one file "f", built
        // relative to the level above so the tree goes on past the longest
        // path.
        const QByteArray level(50, 'd');
        // With a PATH_MAX of 4096, 4096 / 51 + 20 = 100 levels of 51 characters each, far past the
        // limit.
        const int levels = PATH_MAX / (level.size() + 1) + 20;
        int fd = ::open(t.root().constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        for (int i = 0; i < levels; ++i) {
            QVERIFY(::mkdirat(fd, level.constData(), 0755) == 0);
            const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            ::close(::openat(fd, "f", O_CREAT | O_WRONLY, 0644));
        }
        ::close(fd);

        testutil::Window w(t.root());
        w->filesubsbttn->click();
        const QList<Row> rows = reportRows(*w.form);
        // Every level is listed, folder row and file row, each folder opened
        // relative to its parent; the walk comes back to the start.
        QCOMPARE(rows.size(), 2 * levels);
        const QByteArray deepest = rows[rows.size() - 2][0];
        // The deepest path is the root plus one slash and one 50-character name per level.
        QCOMPARE(deepest.size(), t.root().size() + levels * (level.size() + 1));
        QVERIFY(deepest.size() > PATH_MAX);
        QCOMPARE(rows.last()[1], QByteArray("f"));
        // Each "f" is created empty, so its size text is " 0".
        QCOMPARE(rows.last()[2], QByteArray(" 0"));
        QCOMPARE(w->Dir1->path(), t.root());
        // Taken apart level by level through descriptors, since the deepest paths cannot be named
        // in full.
        removeDeep(t.root(), level.constData());
    }
};

QTEST_MAIN(TestFileListing)
#include "tst_filelisting.moc"
