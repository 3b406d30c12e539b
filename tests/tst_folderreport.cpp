// The two folder reports, with and without folder sizes: rows and their
// order, the totals, the filter put back, Dir1 back where it was, stops,
// overruns and the folders a walk must leave alone.

#include "support/testutil.h"

#include "app/yield.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "navigation/fsread.h"
#include "ui/reportgrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using testutil::cell;

namespace {

enum Report { Current, Subs };

void click(Form1 &form, Report report)
{
    (report == Current ? form.dirreportbttn : form.fldSubBttn)->click();
}

void tickSizes(testutil::Window &w)
{
    w->size->setChecked(true);
}

// The rows of the report as "path|name|size|date" below the tree's root.
QStringList rows(Form1 &form, const QByteArray &root)
{
    QStringList out;
    for (qint64 r = 2; r < form.Grid->rows(); ++r) {
        QByteArray path = cell(form, r, 0);
        if (path.startsWith(root + '/'))
            path = path.mid(root.size() + 1);
        out << QString::fromUtf8(path + '|' + cell(form, r, 1) + '|' + cell(form, r, 2) + '|' + cell(form, r, 3));
    }
    return out;
}

// The window is idle again: processing mode left, default pointer.
void checkIdle(Form1 &form)
{
    QVERIFY(!form.busy());
    QVERIFY(form.Cancel->isHidden());
    QVERIFY(!form.fldSubBttn->isHidden());
    QVERIFY(form.filtertxt->isEnabled());
    QCOMPARE(form.mousePointer(), Form1::Default);
}

// Removes a tree that may be deeper than a path can name.
void removeTreeAt(int dirfd, const char *name)
{
    const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(dirfd, name, 0);
        return;
    }
    if (DIR *dir = ::fdopendir(fd)) {
        std::vector<std::string> names;
        while (dirent *d = ::readdir(dir))
            if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                names.emplace_back(d->d_name);
        for (const std::string &n : names)
            removeTreeAt(::dirfd(dir), n.c_str());
        ::closedir(dir);
    } else {
        ::close(fd);
    }
    ::unlinkat(dirfd, name, AT_REMOVEDIR);
}

// Sum of the regular files below a folder (itself included), not following
// links to folders: what measuring must give, found another way.
qint64 treeBytes(const std::filesystem::path &top)
{
    namespace fs = std::filesystem;
    qint64 sum = 0;
    for (const auto &e : fs::recursive_directory_iterator(top))
        if (e.is_regular_file()) // follows a link to a file
            sum += qint64(e.file_size());
    return sum;
}

} // namespace

class TestFolderReport : public QObject {
    Q_OBJECT
private slots:
    void init() { eventyield::clearHook(); }

    // The tree A { B { D }, C }, one 100-byte file in each folder.
    void reportsRowsInOrder_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("current") << int(Current) << false << QStringList{"A/B|||", "A/C|||"};
        QTest::newRow("subs") << int(Subs) << false << QStringList{"A/B|||", "A/B/D|||", "A/C|||"};
        QTest::newRow("current, sizes") << int(Current) << true << QStringList{"A/B| | 200|", "A/C| | 100|"};
        QTest::newRow("subs, sizes") << int(Subs) << true
                                     << QStringList{"A/B| | 200|", "A/B/D| | 100|", "A/C| | 100|"};
    }
    void reportsRowsInOrder()
    {
        QFETCH(int, report);
        QFETCH(bool, sizes);
        QFETCH(QStringList, expected);
        testutil::Tree t;
        for (const char *f : {"A/a.dat", "A/B/b.dat", "A/B/D/d.dat", "A/C/c.dat"})
            t.file(f, 100);
        testutil::Window w(t.path("A"));
        if (sizes)
            tickSizes(w);
        // A filter the measured files do not match: the reports count all.
        w->filtertxt->setText(QStringLiteral("*.txt"));
        // During the run: "*.*" in the box and the list, the hourglass.
        QStringList during;
        Form1 *f = w.form.get();
        eventyield::setHook([&during, f] {
            if (during.isEmpty())
                during << f->filtertxt->text() << f->File1->pattern()
                       << QString::number(int(f->mousePointer()));
        });
        click(*w.form, Report(report));
        eventyield::clearHook();
        QCOMPARE(during, (QStringList{"*.*", "*.*", QString::number(int(Form1::Hourglass))}));

        QCOMPARE(rows(*w.form, t.root()), expected);
        QCOMPARE(w->Label4->text(), QString::number(expected.size()));
        QCOMPARE(w->filtertxt->text(), QStringLiteral("*.txt"));
        QCOMPARE(w->File1->pattern(), QStringLiteral("*.txt"));
        QCOMPARE(w->Dir1->path(), t.path("A"));
        QCOMPARE(w->File1->path(), t.path("A"));
        checkIdle(*w.form);
        // Folder column: the widest reported path at 85 twips a character,
        // within the 4000-twip cap.
        int width = 525;
        for (qint64 r = 2; r < w->Grid->rows(); ++r) {
            const int need = int(cell(*w.form, r, 0).size()) * 85;
            if (need <= 4000)
                width = qMax(width, need);
        }
        QCOMPARE(w->Grid->colWidth(0), width);
        // " 200" is 400 twips, not more than the Size column's 500.
        QCOMPARE(w->Grid->colWidth(2), 500);
    }

    void folderWithoutSubfoldersAddsNothing()
    {
        testutil::Tree t;
        t.file("only.txt", 5);
        testutil::Window w(t.root());
        tickSizes(w);
        w->filtertxt->setText(QStringLiteral("*.doc"));
        for (Report r : {Current, Subs}) {
            click(*w.form, r);
            QCOMPARE(w->Grid->rows(), 2);
            QCOMPARE(w->Label4->text(), QStringLiteral("0"));
            QCOMPARE(w->filtertxt->text(), QStringLiteral("*.doc"));
        }
    }

    // Totals of one folder X below the start; every file of X counts
    // whatever the filter, links to folders are not followed.
    void measuresTotals_data()
    {
        QTest::addColumn<QByteArrayList>("files"); // "path:size", "dir/", "link->target"
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty folder") << QByteArrayList{"X/"} << QByteArray(" 0");
        QTest::newRow("100 + 250 + 1000") << QByteArrayList{"X/a.txt:100", "X/b.doc:250", "X/S/c:1000"}
                                          << QByteArray(" 1350");
        QTest::newRow("only in subfolders") << QByteArrayList{"X/E/", "X/S/T/f:300", "X/U/"} << QByteArray(" 300");
        QTest::newRow("hidden file") << QByteArrayList{"X/.hidden:7"} << QByteArray(" 7");
        QTest::newRow("past 4 GiB") << QByteArrayList{"X/big:3221225472", "X/S/big:2147483648", "X/S/T/x:1"}
                                    << QByteArray(" 5368709121");
        QTest::newRow("link to a file counts its target")
            << QByteArrayList{"target:500", "X/link->../target", "X/f:1"} << QByteArray(" 501");
        QTest::newRow("link loop not followed")
            << QByteArrayList{"X/f:10", "X/S/g:20", "X/S/up->..", "X/self->."} << QByteArray(" 30");
        QTest::newRow("broken link counts nothing") << QByteArrayList{"X/f:10", "X/dead->nowhere"} << QByteArray(" 10");
    }
    void measuresTotals()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QByteArray, expected);
        testutil::Tree t;
        for (const QByteArray &f : files) {
            if (f.endsWith('/')) {
                t.mkdir(f.chopped(1));
            } else if (f.contains("->")) {
                const QList<QByteArray> p = f.split('-');
                const QByteArray link = t.path(p[0]);
                t.mkdir(p[0].left(p[0].lastIndexOf('/')));
                QVERIFY(::symlink(p[1].mid(1).constData(), link.constData()) == 0);
            } else {
                const QList<QByteArray> p = f.split(':');
                t.file(p[0], p[1].toLongLong());
            }
        }
        testutil::Window w(t.root());
        tickSizes(w);
        w->filtertxt->setText(QStringLiteral("*.none"));
        for (Report r : {Current, Subs}) {
            w->Newbttn->click();
            click(*w.form, r);
            QCOMPARE(cell(*w.form, 2, 0), t.path("X"));
            QCOMPARE(cell(*w.form, 2, 1), QByteArray(" "));
            QCOMPARE(cell(*w.form, 2, 2), expected);
            QCOMPARE(cell(*w.form, 2, 3), QByteArray());
            QCOMPARE(w->Dir1->path(), t.root());
            // No row for a link to a folder, in either report.
            for (qint64 row = 2; row < w->Grid->rows(); ++row) {
                const QByteArray p = cell(*w.form, row, 0);
                QVERIFY2(!p.endsWith("/up") && !p.endsWith("/self"), p.constData());
            }
        }
        // The Size column takes the longest size text at 100 twips a character.
        QCOMPARE(w->Grid->colWidth(2), qMax(500, int(expected.size()) * 100));
    }

    // A file that vanishes between the listing and the look-up at its
    // length counts nothing; the measuring goes on with the next file and
    // the next folder.
    void unreadableLengthIsSkipped()
    {
        testutil::Tree t;
        t.file("X/a", 100);
        t.file("X/b", 200);
        t.file("X/c", 300);
        t.file("X/S/d", 4000);
        testutil::Window w(t.root());
        tickSizes(w);
        fsread::setBeforeStatHook([](int dirfd, const char *name) {
            if (std::strcmp(name, "b") == 0)
                ::unlinkat(dirfd, name, 0);
        });
        click(*w.form, Subs);
        fsread::setBeforeStatHook({});
        QCOMPARE(rows(*w.form, t.root()), (QStringList{"X| | 4400|", "X/S| | 4000|"}));
    }

    // A path of 47 characters needs 3995 twips; one of 48 would need more
    // than the Folder column's cap and leaves it as it was.
    void folderColumnCap_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("recorded");
        QTest::newRow("47") << 47 << 3995 << 47;
        QTest::newRow("48") << 48 << 525 << 7;
    }
    void folderColumnCap()
    {
        QFETCH(int, length);
        QFETCH(int, width);
        QFETCH(int, recorded);
        testutil::Tree t;
        const int nameLength = length - int(t.root().size()) - 1;
        if (nameLength < 1)
            QSKIP("the temporary folder's path is too long for this case");
        const QByteArray path = t.mkdir(QByteArray(nameLength, 'n'));
        QCOMPARE(path.size(), length);
        testutil::Window w(t.root());
        click(*w.form, Current);
        QCOMPARE(cell(*w.form, 2, 0), path);
        QCOMPARE(w->Grid->colWidth(0), width);
        QCOMPARE(w->recordedLength(0), recorded);
    }

    // Every total of the tree report (kept from measuring the folders above)
    // equals the folder's bytes counted independently.
    void treeTotalsMatchFreshMeasuring()
    {
        testutil::Tree t;
        int n = 0;
        for (const char *d : {"P", "P/Q", "P/Q/R", "P/Q/R/S", "P/Q/R2", "P/Q2", "P2", "P2/Z", "P2/Z/Y"})
            for (int k = 0; k <= n % 3; ++k)
                t.file(QByteArray(d) + "/f" + QByteArray::number(++n), 37 * n + k);
        t.mkdir("P/Q/R/empty");
        t.file("top.txt", 999); // in the starting folder: in no row
        testutil::Window w(t.root());
        tickSizes(w);
        click(*w.form, Subs);
        QCOMPARE(w->Grid->rows() - 2, 10);
        for (qint64 r = 2; r < w->Grid->rows(); ++r) {
            const QByteArray path = cell(*w.form, r, 0);
            QCOMPARE(cell(*w.form, r, 2), ' ' + QByteArray::number(treeBytes(path.toStdString())));
        }
        // The same folder measured on its own in a current-folder report.
        QVERIFY(w->Dir1->setPath(t.path("P/Q")));
        w->Newbttn->click();
        click(*w.form, Current);
        QCOMPARE(cell(*w.form, 2, 0), t.path("P/Q/R"));
        QCOMPARE(cell(*w.form, 2, 2), ' ' + QByteArray::number(treeBytes(t.path("P/Q/R").toStdString())));
    }

    // The filter text is put back, Dir1 is back on the start and the window
    // is idle after a normal end, a stop and an overrun.
    void restoresAtEveryWayOut_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("rowsLeft");
        for (int report : {int(Current), int(Subs)})
            for (bool sizes : {false, true}) {
                const QByteArray name = QByteArray(report == Current ? "current" : "subs") + (sizes ? ", sizes" : "");
                QTest::newRow(name + ", normal") << report << sizes << QStringLiteral("normal")
                                                 << (report == Current ? 2 : 4);
                QTest::newRow(name + ", stop") << report << sizes << QStringLiteral("stop") << 1;
                QTest::newRow(name + ", overrun") << report << sizes << QStringLiteral("overrun") << 1;
            }
    }
    void restoresAtEveryWayOut()
    {
        QFETCH(int, report);
        QFETCH(bool, sizes);
        QFETCH(QString, ending);
        QFETCH(int, rowsLeft);
        testutil::Tree t;
        t.file("S/K/x", 10);
        t.file("S/K/L/y", 10);
        t.file("T/z", 10);
        testutil::Window w(t.root(), ending == QLatin1String("overrun") ? 3 : ReportStore::kDefaultCapacity);
        if (sizes)
            tickSizes(w);
        w->filtertxt->setText(QStringLiteral("a*"));
        if (ending == QLatin1String("stop")) {
            // Stop once the first row is in.
            Form1 *f = w.form.get();
            eventyield::setHook([f] {
                if (f->Grid->rows() == 3)
                    f->Cancel->click();
            });
        }
        click(*w.form, Report(report));
        eventyield::clearHook();
        QCOMPARE(w->Grid->rows() - 2, qint64(rowsLeft));
        QCOMPARE(cell(*w.form, 2, 0), t.path("S"));
        QCOMPARE(w->filtertxt->text(), QStringLiteral("a*"));
        QCOMPARE(w->File1->pattern(), QStringLiteral("a*"));
        QCOMPARE(w->Dir1->path(), t.root());
        QCOMPARE(w.seam.count(QStringLiteral("List Overrun")), ending == QLatin1String("overrun") ? 1 : 0);
        checkIdle(*w.form);
        QCOMPARE(w->Label4->text(), QString::number(rowsLeft));
    }

    // A stop while a folder is measured returns from every level at once;
    // the row shows the total reached and the report ends.
    void stopWhileMeasuring_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("stopAtYield");
        QTest::addColumn<QByteArray>("expected");
        // Yields: 1 before X, 2 on entering X/S, then one per file: X/S/s1,
        // X/S/s2, X/x1, ...
        for (int report : {int(Current), int(Subs)}) {
            const char *name = report == Current ? "current" : "subs";
            QTest::newRow(QByteArray(name) + ", entering subfolder") << report << 2 << QByteArray(" 0");
            QTest::newRow(QByteArray(name) + ", first file") << report << 3 << QByteArray(" 0");
            QTest::newRow(QByteArray(name) + ", in subfolder") << report << 4 << QByteArray(" 1");
            QTest::newRow(QByteArray(name) + ", own files") << report << 6 << QByteArray(" 1003");
        }
    }
    void stopWhileMeasuring()
    {
        QFETCH(int, report);
        QFETCH(int, stopAtYield);
        QFETCH(QByteArray, expected);
        testutil::Tree t;
        t.file("X/S/s1", 1);
        t.file("X/S/s2", 2);
        t.file("X/x1", 1000);
        t.file("X/x2", 20000);
        t.file("Y/y", 5);
        testutil::Window w(t.root());
        tickSizes(w);
        int yields = 0;
        Form1 *f = w.form.get();
        eventyield::setHook([&yields, f, stopAtYield] {
            if (++yields == stopAtYield)
                f->Cancel->click();
        });
        click(*w.form, Report(report));
        eventyield::clearHook();
        QCOMPARE(rows(*w.form, t.root()), QStringList{QStringLiteral("X| |") + QString::fromLatin1(expected) + '|'});
        QCOMPARE(w->Dir1->path(), t.root());
        QCOMPARE(w->File1->path(), t.root());
        checkIdle(*w.form);
    }

    // A folder that cannot be opened gets no row and counts nothing; the
    // walk goes on with the next folder.
    void unreadableFolderIsSkipped()
    {
        if (::geteuid() == 0)
            QSKIP("permissions do not keep the superuser out");
        testutil::Tree t;
        t.file("X/f", 100);
        t.file("X/U/g", 50);
        t.file("X/V/h", 7);
        QVERIFY(::chmod(t.path("X/U").constData(), 0) == 0);
        testutil::Window w(t.root());
        tickSizes(w);
        click(*w.form, Subs);
        ::chmod(t.path("X/U").constData(), 0755);
        QCOMPARE(rows(*w.form, t.root()), (QStringList{"X| | 107|", "X/V| | 7|"}));
        QCOMPARE(w->Dir1->path(), t.root());
    }

    // Folders whose path is longer than the longest path the system takes
    // are read like any other: each is opened relative to its parent.
    void treeDeeperThanTheLongestPathIsMeasuredInFull()
    {
        testutil::Tree t;
        const QByteArray name(200, 'd');
        int fd = ::open(t.mkdir("X").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QByteArray path = t.path("X");
        qint64 total = 0;
        for (int level = 0; level < 30; ++level) {
            const int file = ::openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            QVERIFY(file >= 0 && ::ftruncate(file, level + 1) == 0);
            ::close(file);
            total += level + 1;
            QVERIFY(::mkdirat(fd, name.constData(), 0755) == 0);
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            QVERIFY(fd >= 0);
            path += '/' + name;
        }
        ::close(fd);
        QVERIFY(path.size() > PATH_MAX);
        {
            testutil::Window w(t.root());
            tickSizes(w);
            click(*w.form, Subs);
            QCOMPARE(w->Grid->rows() - 2, qint64(31));
            QCOMPARE(cell(*w.form, 2, 2), ' ' + QByteArray::number(total));
            QCOMPARE(cell(*w.form, 32, 0), path);
            QCOMPARE(cell(*w.form, 32, 2), QByteArray(" 0"));
            QCOMPARE(w->Dir1->path(), t.root());
        }
        removeTreeAt(AT_FDCWD, t.path("X").constData());
    }

    // A file system mounted inside the tree is neither reported nor
    // measured (needs the right to mount; skipped otherwise).
    void otherFileSystemIsNotEntered()
    {
        testutil::Tree t;
        t.file("X/f", 10);
        const QByteArray mnt = t.mkdir("X/M");
        if (::mount("none", mnt.constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("cannot mount a file system here");
        t.file("X/M/g", 1000);
        t.file("X/M/N/h", 1000);
        QStringList tree, current;
        {
            testutil::Window w(t.root());
            tickSizes(w);
            click(*w.form, Subs);
            tree = rows(*w.form, t.root());
            w->Newbttn->click();
            w->Dir1->setPath(t.path("X"));
            click(*w.form, Current);
            current = rows(*w.form, t.root());
        }
        ::umount2(mnt.constData(), MNT_DETACH);
        QCOMPARE(tree, QStringList{"X| | 10|"});
        QCOMPARE(current, QStringList{});
    }

    void sizesTickShowsWarningOnce()
    {
        testutil::Tree t;
        testutil::Window w(t.root());
        w->size->click();
        QVERIFY(w->size->isChecked());
        QCOMPARE(w.seam.calls.size(), std::size_t(1));
        const auto &call = w.seam.calls.front();
        QCOMPARE(call.title, QStringLiteral("Warning!!!!!!!!!!!"));
        QCOMPARE(call.text, QStringLiteral("Turning this option on will greatly slow down processing of the report!"));
        QCOMPARE(call.icon, dialogs::Icon::Critical);
        QCOMPARE(call.buttons, dialogs::Buttons::Ok);
        w->size->click();
        QVERIFY(!w->size->isChecked());
        QCOMPARE(w.seam.calls.size(), std::size_t(1));
    }
};

QTEST_MAIN(TestFolderReport)
#include "tst_folderreport.moc"
