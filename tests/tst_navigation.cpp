// Folder navigation: reading a folder, the name order, the file list's
// pattern, the folder list's entries, the coupling of the drive, folder and
// file lists, and moveparentdir.

#include "support/testutil.h"

#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "navigation/fsread.h"

#include <QLineEdit>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Collects the entry names in their stored order, so comparing against a list checks the sort as
// well as which entries are present.
QList<QByteArray> names(const std::vector<fsread::Entry> &entries)
{
    QList<QByteArray> out;
    for (const auto &e : entries)
        out << e.name;
    return out;
}

// Reads rows 0 to listCount() - 1 through list(i), giving the names the file list currently shows,
// in display order.
QList<QByteArray> fileListNames(const FileList &list)
{
    QList<QByteArray> out;
    for (int i = 0; i < list.listCount(); ++i)
        out << list.list(i);
    return out;
}

// getcwd writes into a 4096-byte buffer; if it fails, for example on a longer path, the result is
// an empty QByteArray.
QByteArray workingFolder()
{
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? QByteArray(buf) : QByteArray();
}
} // namespace

// initTestCase runs once before the other slots; most slots build their own testutil::Tree, so
// they do not share files.
class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testutil::configureApp(); }

    // Rules the rows pin down: "*.*" also matches names with no dot or with a leading dot, and
    // "read.*" matches plain "read". Case is ignored, also for non-ASCII letters. The whole name
    // must match, and "?" takes exactly one character; a multi-byte sequence or an invalid byte
    // counts as one. ";" separates alternatives, and blanks around each alternative are dropped.
    // An empty pattern, or one made only of separators, matches any name.
    void patternRules_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("match");
        QTest::newRow("*.* with a dot") << "*.*" << QByteArray("a.txt") << true;
        QTest::newRow("*.* without a dot") << "*.*" << QByteArray("Makefile") << true;
        QTest::newRow("*.* dot file") << "*.*" << QByteArray(".profile") << true;
        QTest::newRow("x.* without the dot") << "read.*" << QByteArray("read") << true;
        QTest::newRow("x.* other stem") << "read.*" << QByteArray("readme") << false;
        QTest::newRow("case") << "*.TXT" << QByteArray("notes.txt") << true;
        QTest::newRow("whole name") << "*.txt" << QByteArray("notes.txt.bak") << false;
        QTest::newRow("prefix only") << "*.t" << QByteArray("a.txt") << false;
        QTest::newRow("? one char") << "?.c" << QByteArray("a.c") << true;
        QTest::newRow("? not two") << "?.c" << QByteArray("ab.c") << false;
        QTest::newRow("? not none") << "?.c" << QByteArray(".c") << false;
        // Trace: "aXbYbZc" needs the first "*" to grow past the first "b", while "aXbYcZ" has
        // nothing after its last "c" to end the match.
        QTest::newRow("stars retry") << "a*b*c" << QByteArray("aXbYbZc") << true;
        QTest::newRow("stars fail") << "a*b*c" << QByteArray("aXbYcZ") << false;
        QTest::newRow("; first") << "*.c;*.h" << QByteArray("x.c") << true;
        QTest::newRow("; second, blank") << "*.c; *.h" << QByteArray("x.h") << true;
        QTest::newRow("; none") << "*.c;*.h" << QByteArray("x.cpp") << false;
        QTest::newRow("empty") << "" << QByteArray("anything") << true;
        QTest::newRow("only separators") << " ; " << QByteArray("anything") << true;
        QTest::newRow("unicode case") << QString::fromUtf8("ä*") << QByteArray("\xc3\x84pfel") << true;
        QTest::newRow("? one unicode char") << "?x" << QByteArray("\xc3\xa9x") << true;
        QTest::newRow("invalid utf-8 name") << "?.txt" << QByteArray("\xff.txt") << true;
        QTest::newRow("literal") << "abc" << QByteArray("ABC") << true;
    }
    // Each row's pattern and name go straight to matchesPattern, and the result must equal the
    // row's expected flag.
    void patternRules()
    {
        QFETCH(QString, pattern);
        QFETCH(QByteArray, name);
        QFETCH(bool, match);
        QCOMPARE(matchesPattern(pattern, name), match);
    }

    // The third argument of t.file is the modification time, as the mtime checks below show. The
    // tree mixes case-only name differences, a hidden file, a name with an invalid byte, a tab in
    // a name, two folders, three kinds of symlink and a FIFO.
    void readFolderSortsAndClassifies()
    {
        testutil::Tree t;
        t.file("b.txt", 3);
        t.file("A.txt", 5, 1000000000);
        t.file("B.txt", 7);
        t.file(".hidden", 1);
        t.file("bad\xff.bin", 11, 1200000000);
        t.file("tab\there", 2);
        t.mkdir("Sub");
        t.mkdir("alpha");
        QVERIFY(::symlink("A.txt", t.path("link-to-file").constData()) == 0);
        QVERIFY(::symlink("nowhere", t.path("broken").constData()) == 0);
        QVERIFY(::symlink("alpha", t.path("link-to-folder").constData()) == 0);
        QVERIFY(::mkfifo(t.path("pipe").constData(), 0600) == 0);

        // The path is given with a trailing slash, yet the folder's path must come back without
        // it.
        const fsread::FolderPtr f = fsread::readFolder(t.root() + "/");
        QVERIFY(f->ok);
        QCOMPARE(f->path, t.root());
        // Folders sort without regard to case. A symlink to a folder is listed among the folders
        // and has isLink set, while a real folder does not.
        QCOMPARE(names(f->folders), (QList<QByteArray>{"alpha", "link-to-folder", "Sub"}));
        QVERIFY(f->folders[1].isLink && !f->folders[0].isLink);
        // Without regard to case, ties by bytes; the pipe is not a file.
        QCOMPARE(names(f->files), (QList<QByteArray>{".hidden", "A.txt", "B.txt", "b.txt", "bad\xff.bin", "broken",
                                                     "link-to-file", "tab\there"}));
        // The lookup dereferences the find_if result directly, so it may only be called with names
        // that are known to be in f->files.
        auto file = [&](const QByteArray &n) -> const fsread::Entry & {
            return *std::find_if(f->files.begin(), f->files.end(), [&](const auto &e) { return e.name == n; });
        };
        // A name that is not valid UTF-8 must still be stat'ed through its raw bytes.
        QVERIFY(file("bad\xff.bin").statOk);
        QCOMPARE(file("bad\xff.bin").size, 11);
        QCOMPARE(file("bad\xff.bin").mtime, 1200000000);
        // A link to a file has the size and date of the file it points to.
        QVERIFY(file("link-to-file").statOk && file("link-to-file").isLink);
        QCOMPARE(file("link-to-file").size, 5);
        QCOMPARE(file("link-to-file").mtime, 1000000000);
        // A dangling symlink is still listed among the files, with statOk false.
        QVERIFY(!file("broken").statOk);
        // The temporary folder's clean-up goes by decoded names.
        ::unlink(t.path("bad\xff.bin").constData());
    }

    // The hook runs just before each entry is stat'ed. Removing "goes" there makes it vanish
    // between the listing and the stat, so it must stay in the list but without stat data.
    void vanishedFileCannotBeLookedAt()
    {
        testutil::Tree t;
        t.file("stays", 4);
        t.file("goes", 4);
        fsread::setBeforeStatHook([](int dirfd, const char *name) {
            if (qstrcmp(name, "goes") == 0)
                ::unlinkat(dirfd, name, 0);
        });
        const fsread::FolderPtr f = fsread::readFolder(t.root());
        // The hook is reset at once, so later readFolder calls in this process do not delete
        // anything.
        fsread::setBeforeStatHook({});
        // "goes" sorts before "stays", so index 0 is the vanished file.
        QCOMPARE(names(f->files), (QList<QByteArray>{"goes", "stays"}));
        QVERIFY(!f->files[0].statOk);
        QVERIFY(f->files[1].statOk);
    }

    // A folder that cannot be read gives ok false and keeps the errno value in error; both entry
    // lists stay empty.
    void unreadableFolderIsNotOk()
    {
        const fsread::FolderPtr gone = fsread::readFolder("/nonexistent-folder-of-this-test");
        QVERIFY(!gone->ok);
        QCOMPARE(gone->error, ENOENT);
        QVERIFY(gone->files.empty() && gone->folders.empty());
    }

    // joinPath must not double the slash on the root ("/" + "x" gives "/x"). parentPath of a
    // top-level folder is "/", and the root's parent is the root itself.
    void pathHelpers_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("joined");
        QTest::addColumn<QByteArray>("parent");
        QTest::newRow("root") << QByteArray("/") << QByteArray("/x") << QByteArray("/");
        QTest::newRow("top") << QByteArray("/a") << QByteArray("/a/x") << QByteArray("/");
        QTest::newRow("deeper") << QByteArray("/a/b") << QByteArray("/a/b/x") << QByteArray("/a");
    }
    void pathHelpers()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, joined);
        QFETCH(QByteArray, parent);
        QCOMPARE(fsread::joinPath(folder, "x"), joined);
        QCOMPARE(fsread::parentPath(folder), parent);
    }

    // Indexes 0 and up give the full paths of the subfolders, sorted without case (A before b),
    // with an empty result past the end. Index -1 gives the folder itself, and each lower index
    // goes one level further up.
    void folderListEntries()
    {
        testutil::Tree t;
        t.mkdir("top/b");
        t.mkdir("top/A");
        testutil::Window w(t.path("top"));
        QCOMPARE(w->Dir1->path(), t.path("top"));
        QCOMPARE(w->Dir1->listCount(), 2);
        QCOMPARE(w->Dir1->list(0), t.path("top/A"));
        QCOMPARE(w->Dir1->list(1), t.path("top/b"));
        QCOMPARE(w->Dir1->list(2), QByteArray());
        QCOMPARE(w->Dir1->list(-1), t.path("top"));
        QCOMPARE(w->Dir1->list(-2), t.root());
        // Each entry up is the parent of the one before, up to the root;
        // nothing above the root.
        int up = -1;
        // Walks upward until the first empty entry, checking each step against parentPath. The
        // entry where the walk stops must be "/".
        while (w->Dir1->list(up - 1) != QByteArray()) {
            QCOMPARE(w->Dir1->list(up - 1), fsread::parentPath(w->Dir1->list(up)));
            --up;
        }
        QCOMPARE(w->Dir1->list(up), QByteArray("/"));

        // On the root, list(-1) is "/" and nothing lies above it. Children must start with a
        // single slash, so joining onto "/" must not produce "//".
        QVERIFY(w->Dir1->setPath("/"));
        QCOMPARE(w->Dir1->path(), QByteArray("/"));
        QCOMPARE(w->Dir1->list(-1), QByteArray("/"));
        QCOMPARE(w->Dir1->list(-2), QByteArray());
        QVERIFY(w->Dir1->listCount() > 0);
        QVERIFY(w->Dir1->list(0).startsWith('/') && !w->Dir1->list(0).startsWith("//"));

        // A folder that cannot be opened changes nothing.
        QVERIFY(!w->Dir1->setPath(t.path("missing")));
        QCOMPARE(w->Dir1->path(), QByteArray("/"));
    }

    // The test expects "inner" as the model's last row. The display text is trimmed before it is
    // compared.
    void doubleClickOpensEntry()
    {
        testutil::Tree t;
        t.mkdir("top/inner");
        t.file("top/inner/f.txt");
        testutil::Window w(t.path("top"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        const QModelIndex sub = w->Dir1->model()->index(w->Dir1->model()->rowCount() - 1, 0);
        QCOMPARE(sub.data().toString().trimmed(), QStringLiteral("inner"));
        const QRect r = w->Dir1->visualRect(sub);
        // A person's double-click: press, release, then the second press.
        QTest::mouseClick(w->Dir1->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w->Dir1->viewport(), Qt::LeftButton, {}, r.center());
        // Opening the entry moves Dir1, and the file list follows it to the same folder and shows
        // that folder's file.
        QCOMPARE(w->Dir1->path(), t.path("top/inner"));
        QCOMPARE(w->File1->path(), t.path("top/inner"));
        QCOMPARE(fileListNames(*w->File1), (QList<QByteArray>{"f.txt"}));
        // The current folder's row is the one marked.
        QTRY_COMPARE(w->Dir1->currentIndex().data().toString().trimmed(), QStringLiteral("inner"));
    }

    // The folder "a" holds four files whose names end at different points along "*.txt", so each
    // prefix of the pattern selects a different set.
    void listsFollowFolderAndFilter()
    {
        testutil::Tree t;
        t.file("a/x.txt");
        t.file("a/y.tx");
        t.file("a/z.t");
        t.file("a/README");
        t.file("b/only.txt");
        testutil::Window w(t.path("a"));
        QCOMPARE(w->File1->path(), t.path("a"));
        QCOMPARE(fileListNames(*w->File1), (QList<QByteArray>{"README", "x.txt", "y.tx", "z.t"}));

        QStringList seen;
        // Clearing the filter box must give the file list an empty pattern, which matches all four
        // files.
        w->filtertxt->clear();
        QCOMPARE(w->File1->pattern(), QString());
        QCOMPARE(w->File1->listCount(), 4);
        QList<int> counts;
        // Each insert updates File1's pattern and count without an event loop pass in between.
        // Counts: "*" matches all 4. "*." matches 0, because the whole name must end in a dot.
        // "*.t", "*.tx" and "*.txt" each match exactly one file: z.t, y.tx and x.txt.
        for (const QChar c : QStringLiteral("*.txt")) {
            w->filtertxt->insert(QString(c));
            seen << w->File1->pattern();
            counts << w->File1->listCount();
        }
        QCOMPARE(seen, (QStringList{"*", "*.", "*.t", "*.tx", "*.txt"}));
        QCOMPARE(counts, (QList<int>{4, 0, 1, 1, 1}));

        // A folder change carries the file list with it and records the folder as the current
        // folder of Drive1's selected drive.
        QVERIFY(w->Dir1->setPath(t.path("b")));
        QCOMPARE(w->File1->path(), t.path("b"));
        QCOMPARE(fileListNames(*w->File1), (QList<QByteArray>{"only.txt"}));
        QCOMPARE(w->Drive1->currentFolder(w->Drive1->drive()), t.path("b"));
    }

    // moveparentdir moves the folder list, the file list and the process working directory up one
    // level.
    void moveparentdirMovesEverythingUp()
    {
        testutil::Tree t;
        t.file("p/c/f");
        t.file("p/g");
        // The working directory is saved here because moveparentdir changes it; it is restored at
        // the end of the test.
        const QByteArray before = workingFolder();
        testutil::Window w(t.path("p/c"));
        w->moveparentdir();
        QCOMPARE(w->Dir1->path(), t.path("p"));
        QCOMPARE(w->File1->path(), t.path("p"));
        QCOMPARE(fileListNames(*w->File1), (QList<QByteArray>{"g"}));
        QCOMPARE(workingFolder(), t.path("p"));

        // On a root the lists stay where they are.
        QVERIFY(w->Dir1->setPath("/"));
        // From "/" there is no parent, so the lists stay where they are.
        w->moveparentdir();
        QCOMPARE(w->Dir1->path(), QByteArray("/"));
        QCOMPARE(w->File1->path(), QByteArray("/"));
        QVERIFY(::chdir(before.constData()) == 0);
    }

    // Three drives are set up. The middle one points at a path that does not exist and so stands
    // for a drive that is not ready. w.seam records the dialogs instead of showing them.
    void driveNotReadyReturnsToPreviousDrive()
    {
        testutil::Tree t;
        t.mkdir("vol1/work");
        t.mkdir("vol2");
        testutil::Window w(t.path("vol1/work"));
        w->Drive1->setDrives({{t.path("vol1"), QStringLiteral("ONE")},
                              {t.path("absent"), QStringLiteral("GONE")},
                              {t.path("vol2"), QString()}});
        w->Drive1->setCurrentFolder(t.path("vol1/work"));
        // A drive's item text is its mount point, followed by the volume name in brackets.
        QCOMPARE(w->Drive1->itemText(0), QStringLiteral("%1 [ONE]").arg(QString::fromUtf8(t.path("vol1"))));

        // vol2 has no folder kept yet, so choosing it opens its root.
        w->Drive1->setCurrentIndex(2); // a ready drive: its root
        QCOMPARE(w->Dir1->path(), t.path("vol2"));
        t.mkdir("vol2/kept");
        QVERIFY(w->Dir1->setPath(t.path("vol2/kept")));
        ::rmdir(t.path("vol2/kept").constData());
        // Each drive keeps the last folder used on it, so returning to vol1 reopens vol1/work.
        w->Drive1->setCurrentIndex(0); // back: the folder kept for it
        QCOMPARE(w->Dir1->path(), t.path("vol1/work"));
        // A kept folder that has gone since: the drive is ready, its root shows.
        w->Drive1->setCurrentIndex(2);
        QCOMPARE(w->Dir1->path(), t.path("vol2"));
        // A kept folder that has disappeared falls back to the drive root silently; no drive error
        // is shown.
        QCOMPARE(w.seam.count(QStringLiteral("Drive Error")), 0);
        w->Drive1->setCurrentIndex(0);

        // Choosing the missing drive shows one exclamation dialog and puts the selection back on
        // vol1. The folder and file lists stay on vol1/work.
        w->Drive1->setCurrentIndex(1);
        QCOMPARE(w.seam.count(QStringLiteral("Drive Error")), 1);
        const auto &call = w.seam.calls.back();
        QCOMPARE(call.text, QStringLiteral("Selected drive not ready!!"));
        QCOMPARE(call.icon, dialogs::Icon::Exclamation);
        QCOMPARE(w->Drive1->drive(), t.path("vol1"));
        QCOMPARE(w->Dir1->path(), t.path("vol1/work"));
        QCOMPARE(w->File1->path(), t.path("vol1/work"));
    }

    // The lists start on the drive of the working folder, shown without a
    // drive change. From there, choosing any other drive (the first one, the
    // root, included) moves the lists; choosing the shown one does nothing.
    void startDriveThenChoice_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("chosen");
        QTest::newRow("started on the second, first chosen") << 1 << 0;
        QTest::newRow("started on the first, second chosen") << 0 << 1;
        QTest::newRow("started on the second, third chosen") << 1 << 2;
        QTest::newRow("started on the second, chosen again") << 1 << 1;
    }
    // showDrive selects the start drive without emitting driveChanged. Choosing the drive already
    // shown emits nothing and leaves the lists in "work". Choosing any other drive emits once and
    // moves both lists to that drive's root.
    void startDriveThenChoice()
    {
        QFETCH(int, start);
        QFETCH(int, chosen);
        testutil::Tree t;
        // Tree::mkdir returns the created path, which is kept to compare against later.
        const QList<QByteArray> vols{t.mkdir("vol0"), t.mkdir("vol1"), t.mkdir("vol2")};
        const QByteArray work = t.mkdir("vol" + QByteArray::number(start) + "/work");
        testutil::Window w(work);
        w->Drive1->setDrives({{vols[0], QString()}, {vols[1], QString()}, {vols[2], QString()}});
        w->Drive1->setCurrentFolder(work);
        QSignalSpy changes(w->Drive1, &DriveList::driveChanged);
        w->Drive1->showDrive(vols[start]); // as at start-up
        QCOMPARE(changes.count(), 0);
        QCOMPARE(w->Drive1->drive(), vols[start]);

        w->Drive1->setCurrentIndex(chosen);
        QCOMPARE(changes.count(), chosen == start ? 0 : 1);
        const QByteArray expected = chosen == start ? work : vols[chosen];
        QCOMPARE(w->Drive1->drive(), vols[chosen]);
        QCOMPARE(w->Dir1->path(), expected);
        QCOMPARE(w->File1->path(), expected);
    }

    // The table uses the mount-table line format. Trace of the result: proc, /dev/shm and cgroup2
    // are dropped. The disk on "data" is dropped because a later tmpfs mount on the same point
    // hides it. The mount point that is a plain file is dropped. The "\040" escape decodes to a
    // space, giving "my disk". The remaining points keep table order.
    void mountTableGivesRealVolumes()
    {
        testutil::Tree t;
        t.mkdir("data");
        t.mkdir("my disk");
        t.file("single-file");
        const QByteArray data = t.path("data");
        const QByteArray spaced = t.path("my\\040disk");
        const QByteArray table = "proc /proc proc rw 0 0\n"
                                 "tmpfs /dev/shm tmpfs rw 0 0\n"
                                 "/dev/sdb1 " + data + " ext4 rw 0 0\n"
                                 "/dev/sda1 / ext4 rw 0 0\n"
                                 "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                                 "/dev/sdc1 " + spaced + " vfat rw 0 0\n"
                                 "/dev/sda1 " + t.path("single-file") + " ext4 rw 0 0\n"
                                 "server:/share /mnt/net nfs4 rw 0 0\n"
                                 "tmpfs " + data + " tmpfs rw 0 0\n"; // hides the disk mounted there
        // The map names volumes by device, so "/" gets SYSTEM. The nfs mount, which has no entry
        // in the map, shows its device string as its volume name.
        const QList<DriveInfo> drives = DriveList::drivesFromMountTable(table, {{"/dev/sda1", QStringLiteral("SYSTEM")}});
        QList<QByteArray> points;
        for (const DriveInfo &d : drives)
            points << d.mountPoint;
        QCOMPARE(points, (QList<QByteArray>{"/", t.path("my disk"), "/mnt/net"}));
        QCOMPARE(drives[0].volumeName, QStringLiteral("SYSTEM"));
        QCOMPARE(drives[2].volumeName, QStringLiteral("server:/share"));
    }

    // A walk moves the lists many times between two paints; what is painted
    // must be the folder the lists stand in, not an empty list.
    void listsPaintTheirRowsRightAfterAMove()
    {
        testutil::Tree t;
        t.file("a.txt");
        t.file("sub/b.txt");
        testutil::Window w(t.root());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        // The lists move to "sub" and straight back, so each must paint the root's rows rather
        // than an empty list.
        w->Dir1->setPath(t.path("sub"));
        w->Dir1->setPath(t.root()); // no event pass in between, as in a walk
        for (QAbstractItemView *list : {static_cast<QAbstractItemView *>(w->Dir1),
                                        static_cast<QAbstractItemView *>(w->File1)}) {
            const QImage image = list->viewport()->grab().toImage();
            // The bottom-right pixel is taken as the background, which assumes no row reaches that
            // corner; any pixel that differs from it counts as a painted row.
            const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = image.pixel(x, y) != background;
            QVERIFY2(drawn, qPrintable(list->objectName() + QStringLiteral(" painted no rows")));
        }
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
