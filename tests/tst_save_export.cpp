// "Save Report" and "Export Report": the files byte for byte, the target
// file selection with its overwrite question, the stop, failing writes and
// the percent text of the progress display.

#include "app/yield.h"
#include "output/writefile.h"
#include "output/textformat.h"
#include "report/reportviewmodel.h"
#include "report/texts.h"
#include "support/testutil.h"
#include "ui/controls.h"
#include "ui/reportgrid.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <QElapsedTimer>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using Rows = QList<QByteArrayList>;
using testutil::Window;

using testutil::readAll;
using testutil::writeFile;

namespace {
// Appends each test row through the form as four cells. Every row must have at least four entries,
// because r[0]..r[3] are read. A non-zero return from appendAndCount fails the calling test.
void addRows(Form1 &form, const Rows &rows)
{
    for (const QByteArrayList &r : rows) {
        ReportStore::Cells cells;
        for (int c = 0; c < 4; ++c)
            cells[std::size_t(c)] = std::string_view(r[c].constData(), std::size_t(r[c].size()));
        QCOMPARE(form.appendAndCount(cells), 0);
    }
}

// Writes the four column lengths into the form's CLENTH fields as text, the way a user would type
// them.
void setLengths(Form1 &form, const QList<int> &lengths)
{
    for (int c = 0; c < 4; ++c)
        form.CLENTH[std::size_t(c)]->setText(QString::number(lengths[c]));
}

void click(Form1 &form, bool exportCmd)
{
    (exportCmd ? form.exportbttn : form.savebttn)->click();
}

// True only when the form is fully back at rest after a command: not busy, gauge hidden, default
// pointer and Save enabled again.
bool idle(Form1 &form)
{
    return !form.busy() && form.Gauge1->isHidden() && form.mousePointer() == Form1::Default
        && form.savebttn->isEnabled();
}

// Saved report = title, creation line, empty line, row lines, empty line.
bool isSaved(const QByteArray &file, const QByteArray &rowLines, const QString &before, const QString &after)
{
    auto expect = [&](const QString &now) {
        return "Tally's Folderlog\r\nReport Created on " + now.toUtf8() + "\r\n\r\n" + rowLines + "\r\n";
    };
    // The creation time is read somewhere between the before and after texts, so either one is
    // accepted. This covers the clock moving on during the command.
    return file == expect(before) || file == expect(after);
}

struct stat statOf(const QByteArray &path)
{
    // lstat describes a symbolic link itself, not what it points to. If the call fails, the zeroed
    // struct comes back, so its file type reads as 0.
    struct stat st {};
    ::lstat(path.constData(), &st);
    return st;
}

// Runs fn in a child process that has given up root for uid and gid; true
// when fn returned true there.
bool runAs(uid_t uid, gid_t gid, const std::function<bool()> &fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Supplementary groups go first, then the group, then the user; once the user ID is given
        // up, the other two could no longer be changed. Any failure ends the child with 3, which
        // reads as false.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        ::_exit(fn() ? 0 : 1);
    }
    int status = 0;
    // False when fork fails, when waiting fails, when the child ends by a signal, or when it exits
    // with anything but 0.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

class TestSaveExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testutil::configureApp(); }

    void filesByteForByte_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QByteArray>("saved");    // row lines of the saved report
        QTest::addColumn<QByteArray>("exported"); // the whole exported file

        const QList<int> startup{7, 9, 5, 9};
        // The heading row's line is 42 characters: every heading and 3 blanks.
        const QByteArray heading = "Folder    File Name   Size    File Date   \r\n";
        const QByteArray blankRow = QByteArray(42, ' ') + "\r\n";
        // Export has the heading row and the blank row in comma form, each cell followed by a
        // comma. The whole exported file ends with one more empty line.
        const QByteArray exportHead = "Folder ,File Name,Size ,File Date,\r\n,,,,\r\n";

        QTest::newRow("empty report") << Rows{} << startup << heading + blankRow << exportHead + "\r\n";
        // The 18-character path is wider than its 10 columns. It is written whole, not cut, and
        // the other three columns still get their 12 + 8 + 12 blanks.
        QTest::newRow("folder path longer than its length")
            << Rows{{"/srv/a/long/folder", "", "", ""}} << startup
            << heading + blankRow + "/srv/a/long/folder" + QByteArray(12 + 8 + 12, ' ') + "\r\n"
            << exportHead + "/srv/a/long/folder,,,,\r\n\r\n";
        // A date length of 14 widens the last column to 17. "File Date" is followed by 8 blanks,
        // the blank row becomes 10 + 12 + 8 + 17 = 47 characters, and "/srv" gets 6 blanks to fill
        // its 10.
        QTest::newRow("folder and file rows")
            << Rows{{"/srv", "", "", ""}, {"", "x.txt", " 12", "1/2/03 4:05:06"}} << QList<int>{7, 9, 5, 14}
            << heading.left(39) + QByteArray(8, ' ') + "\r\n" + QByteArray(47, ' ') + "\r\n"
                   + "/srv" + QByteArray(6 + 12 + 8 + 17, ' ') + "\r\n"
                   + QByteArray(10, ' ') + "x.txt       " + " 12     " + "1/2/03 4:05:06   \r\n"
            << exportHead + "/srv,,,,\r\n,x.txt, 12,1/2/03 4:05:06,\r\n\r\n";
        QTest::newRow("sized folder row") << Rows{{"/srv", " ", " 200", ""}} << startup
                                          << heading + blankRow + "/srv      " + QByteArray(1 + 11, ' ')
                                                 + " 200    " + QByteArray(12, ' ') + "\r\n"
                                          << exportHead + "/srv, , 200,,\r\n\r\n";
        // In the export, a comma or a quote puts the cell in quotes with each quote doubled. The
        // saved text keeps both characters as they are.
        QTest::newRow("comma and quote in names")
            << Rows{{"", "a,b.txt", " 3", "d"}, {"", "say \"hi\"", " 4", "d"}} << startup
            << heading + blankRow + QByteArray(10, ' ') + "a,b.txt     " + " 3      d           \r\n"
                   + QByteArray(10, ' ') + "say \"hi\"    " + " 4      d           \r\n"
            << exportHead + ",\"a,b.txt\", 3,d,\r\n,\"say \"\"hi\"\"\", 4,d,\r\n\r\n";
        // Saved, a control character is one "?": the row stays one line and
        // keeps its width. The export keeps the bytes (quoted where needed).
        QTest::newRow("line breaks in a name")
            << Rows{{"", "a\r\nb", " 1", "d"}} << startup
            << heading + blankRow + QByteArray(10, ' ') + "a??b" + QByteArray(8, ' ') + " 1      d           \r\n"
            << exportHead + ",\"a\r\nb\", 1,d,\r\n\r\n";
        // Tab and DEL also become "?" when saved, so "/srv/x?y?" is 9 characters and gets 1 blank.
        // In the export, these control characters leave the cell unquoted, unlike CR or LF.
        QTest::newRow("control characters in a folder and a name")
            << Rows{{"/srv/x\ty\x7f", "", "", ""}, {"", "\x01" "a\x1f" "b\x1b", " 1", "d"}} << startup
            << heading + blankRow + "/srv/x?y?" + QByteArray(1 + 12 + 8 + 12, ' ') + "\r\n" + QByteArray(10, ' ')
                   + "?a?b?" + QByteArray(7, ' ') + " 1      d           \r\n"
            << exportHead + "/srv/x\ty\x7f,,,,\r\n,\x01" "a\x1f" "b\x1b, 1,d,\r\n\r\n";
        // Exported, a cell a spreadsheet would run as a formula starts with
        // "'", inside the quotes where the cell is quoted anyway.
        QTest::newRow("names that look like formulas")
            << Rows{{"", "=1+2", " 1", "d"}, {"", "+x", " 1", "d"}, {"", "-rf", " 1", "d"}, {"", "@SUM(A1)", " 1", "d"},
                    {"", "\tx", " 1", "d"}, {"", "\rx", " 1", "d"}, {"", "=a,\"b\"", " 1", "d"},
                    {"", "a=b-c", " 1", "d"}}
            << startup
            << heading + blankRow + QByteArray(10, ' ') + "=1+2        " + " 1      d           \r\n"
                   + QByteArray(10, ' ') + "+x          " + " 1      d           \r\n"
                   + QByteArray(10, ' ') + "-rf         " + " 1      d           \r\n"
                   + QByteArray(10, ' ') + "@SUM(A1)    " + " 1      d           \r\n"
                   + QByteArray(10, ' ') + "?x          " + " 1      d           \r\n"
                   + QByteArray(10, ' ') + "?x          " + " 1      d           \r\n"
                   + QByteArray(10, ' ') + "=a,\"b\"      " + " 1      d           \r\n"
                   + QByteArray(10, ' ') + "a=b-c       " + " 1      d           \r\n"
            << exportHead + ",'=1+2, 1,d,\r\n,'+x, 1,d,\r\n,'-rf, 1,d,\r\n,'@SUM(A1), 1,d,\r\n,'\tx, 1,d,\r\n"
                   + ",\"'\rx\", 1,d,\r\n,\"'=a,\"\"b\"\"\", 1,d,\r\n,a=b-c, 1,d,\r\n\r\n";
        // Size and date texts as the scans write them are never taken for one.
        {
            const QByteArray size = texts::sizeText(123);
            // The date text is made from a time 365 days before the epoch.
            const QByteArray date = texts::dateText(-86400LL * 365);
            // The last column is date.size() + 3 wide, so the blank row is 33 + date.size()
            // characters. The expected line fills the 8-column size field with size plus 4 blanks,
            // so it takes the size text as four characters.
            QTest::newRow("size and date texts") << Rows{{"", "n", size, date}} << QList<int>{7, 9, 5, int(date.size())}
                << heading.left(39) + QByteArray(date.size() - 9 + 3, ' ') + "\r\n" + QByteArray(33 + date.size(), ' ') + "\r\n"
                       + QByteArray(10, ' ') + "n" + QByteArray(11, ' ') + size + QByteArray(4, ' ') + date + "   \r\n"
                << exportHead + ",n," + size + "," + date + ",\r\n\r\n";
        }
        // Padding counts characters: "Grüße.txt" is 9 characters in 11 bytes.
        QTest::newRow("non-ASCII name")
            << Rows{{"/home/jürgen", "", "", ""}, {"", "Grüße.txt", " 5", "d"}} << startup
            << heading + blankRow + "/home/jürgen" + QByteArray(12 + 8 + 12, ' ') + "\r\n" + QByteArray(10, ' ')
                   + "Grüße.txt   " + " 5      d           \r\n"
            << exportHead + "/home/jürgen,,,,\r\n,Grüße.txt, 5,d,\r\n\r\n";
        // A byte that is not UTF-8 becomes one replacement mark.
        QTest::newRow("invalid UTF-8 name")
            << Rows{{"", "a\xff.txt", " 5", "d"}} << startup
            << heading + blankRow + QByteArray(10, ' ') + "a\xEF\xBF\xBD.txt" + QByteArray(6, ' ')
                   + " 5      d           \r\n"
            << exportHead + ",a\xEF\xBF\xBD.txt, 5,d,\r\n\r\n";
    }
    void filesByteForByte()
    {
        QFETCH(Rows, rows);
        QFETCH(QList<int>, lengths);
        QFETCH(QByteArray, saved);
        QFETCH(QByteArray, exported);
        testutil::Tree tree;
        Window w(tree.root());
        addRows(*w.form, rows);
        setLengths(*w.form, lengths);
        const QString txt = QFile::decodeName(tree.path("r.txt"));
        const QString exp = QFile::decodeName(tree.path("r.exp"));
        // The seam answers the first file dialog with the .txt path and the second with the .exp
        // path. Both files are new, so no overwrite question comes.
        w.seam.fileAnswers = {txt, exp};

        const QString before = texts::nowText();
        w->savebttn->click();
        w->exportbttn->click();
        const QString after = texts::nowText();

        QVERIFY2(isSaved(readAll(txt), saved, before, after), readAll(txt).constData());
        QCOMPARE(readAll(exp), exported);
        // Each command opens the file dialog exactly once, and the call's text carries its filter
        // in "name|pattern" form.
        QVERIFY(w.seam.calls.size() == 2 && w.seam.calls[0].text == "text|*.txt"
                && w.seam.calls[1].text == "Export Comma Delimited|*.exp");
        // The current cell is left on the last cell read.
        QCOMPARE(w->Grid->currentCellRow(), w->Grid->rows() - 1);
        // Column 3 is the grid's last column, the date.
        QCOMPARE(w->Grid->currentCellCol(), 3);
        QVERIFY(idle(*w.form));
    }

    // The grid shows a cell's control characters as the saved text does, one
    // "?" each; other cells as they are.
    void gridShowsControlCharacters()
    {
        testutil::Tree tree;
        Window w(tree.root());
        addRows(*w.form, {{"/srv/a\nb", "", "", ""}, {"", "x\r\ny\t\x7f", " 1", "d"}, {"", "Grüße", " 2", "d"}});
        w->refreshCounter();
        w->Grid->setCurrentCell(0, 1); // a heading cell as well
        w->Grid->setText(QStringLiteral("Name\n"));
        // In the view model, grid row 0 is the horizontal header and grid column 0 the vertical
        // header. Model (r, c) therefore shows grid cell (r + 1, c + 1): model row 1 is the folder
        // row at grid row 2.
        const ReportViewModel *m = w->Grid->viewModel();
        QCOMPARE(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("/srv/a?b"));
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name?"));
        // CR, LF, tab and DEL each become one "?", so "x\r\ny\t\x7f" shows as six characters.
        QCOMPARE(m->data(m->index(2, 0)).toString(), QStringLiteral("x??y??"));
        QCOMPARE(m->data(m->index(3, 0)).toString(), QStringLiteral("Grüße"));
        QCOMPARE(m->data(m->index(3, 1)).toString(), QStringLiteral(" 2"));
    }

    void targetSelection_data()
    {
        QTest::addColumn<bool>("exportCmd");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("typed");      // name typed in the dialog; empty: Cancel
        QTest::addColumn<QString>("answer");     // to the overwrite question
        QTest::addColumn<int>("stopAtRow");      // -1: no stop
        QTest::addColumn<bool>("written");
        // Every case runs once for Save and once for Export, and the command prefix keeps the row
        // names distinct.
        for (const bool exportCmd : {false, true}) {
            const char *cmd = exportCmd ? "export: " : "save: ";
            const QString ext = exportCmd ? ".exp" : ".txt";
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow((QByteArray(cmd) + name).constData()); };
            // An empty typed name pushes std::nullopt, which stands for Cancel in the file dialog.
            // The existing file keeps its old content.
            row("cancel") << exportCmd << true << QString() << QString() << -1 << false;
            row("no to overwrite") << exportCmd << true << "out" + ext << "No" << -1 << false;
            row("yes to overwrite") << exportCmd << true << "out" + ext << "Yes" << -1 << true;
            // Cancel is clicked on the hook's fourth call, after Yes to the overwrite. The old
            // content must survive untouched.
            row("stop after yes") << exportCmd << true << "out" + ext << "Yes" << 3 << false;
            row("new file asks nothing") << exportCmd << false << "out" + ext << QString() << -1 << true;
            // The expected file is out.txt or out.exp although only "out" was typed. The command
            // must add the extension itself.
            row("name without extension") << exportCmd << false << "out" << QString() << -1 << true;
        }
    }
    void targetSelection()
    {
        QFETCH(bool, exportCmd);
        QFETCH(bool, exists);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(int, stopAtRow);
        QFETCH(bool, written);
        testutil::Tree tree;
        Window w(tree.root());
        addRows(*w.form, {{"/srv", "", "", ""}, {"", "a", " 1", "d"}, {"", "b", " 2", "d"}});
        const QString dir = QFile::decodeName(tree.root());
        const QString target = dir + (exportCmd ? "/out.exp" : "/out.txt");
        if (exists)
            writeFile(target, "old content");
        if (!typed.isEmpty())
            w.seam.fileAnswers.push_back(dir + '/' + typed);
        else
            w.seam.fileAnswers.push_back(std::nullopt);
        if (!answer.isEmpty())
            w.seam.messageAnswers.push_back(answer == "Yes" ? dialogs::Answer::Yes : dialogs::Answer::No);
        int row = 0;
        if (stopAtRow >= 0)
            eventyield::setHook([&] {
                if (row++ == stopAtRow)
                    w->Cancel->click();
            });

        click(*w.form, exportCmd);
        // The hook captures this test's locals by reference, so it must be cleared before they go
        // out of scope.
        eventyield::clearHook();

        if (exists && !typed.isEmpty()) {
            // The question's title is matched exactly as the form writes it. It must be asked
            // exactly once, as the last message, with No as the default.
            QCOMPARE(w.seam.count("File Exits"), 1);
            const auto &q = w.seam.calls.back();
            QCOMPARE(q.text, QStringLiteral("Would you like to overwrite the file???"));
            QVERIFY(q.icon == dialogs::Icon::Question && q.buttons == dialogs::Buttons::YesNo
                    && q.defaultAnswer == dialogs::Answer::No);
        } else {
            QCOMPARE(w.seam.count("File Exits"), 0);
        }
        const QByteArray content = readAll(target);
        if (written)
            QVERIFY(content.startsWith(exportCmd ? "Folder ," : "Tally's Folderlog\r\n") && content.endsWith("\r\n\r\n"));
        else
            QCOMPARE(content, exists ? QByteArray("old content") : QByteArray("<missing>"));
        // Hidden files are counted too, so a temporary file left by a stopped or refused write
        // would fail the check.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), exists || written ? 1 : 0);
        QVERIFY(idle(*w.form));
    }

    // With the platform's own dialog: a name typed without an extension gets
    // the extension of the filter in use.
    void realDialogAddsFilterExtension_data()
    {
        QTest::addColumn<bool>("exportCmd");
        QTest::newRow("save") << false;
        QTest::newRow("export") << true;
    }
    void realDialogAddsFilterExtension()
    {
        QFETCH(bool, exportCmd);
        testutil::Tree tree;
        Window w(tree.root());
        // Without a seam, the real QFileDialog opens modally. The timer below drives it from
        // inside its own event loop.
        dialogs::setSeam(nullptr);
        const QString dir = QFile::decodeName(tree.root());
        QString filters;
        QTimer timer;
        int ticks = 0;
        bool typed = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            // At 10 ms per tick, 500 ticks gives the dialog about five seconds.
            if (++ticks > 500) { // the dialog did not come or did not close: do not hang
                timer.stop();
                if (modal)
                    modal->close();
                return;
            }
            auto *dlg = qobject_cast<QFileDialog *>(modal);
            // fileNameEdit is the name of the line edit in Qt's own non-native file dialog. The
            // native dialog has none, so the timer would only time out.
            auto *edit = dlg ? dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (edit && !typed) {
                typed = true;
                filters = dlg->nameFilters().join('\n');
                dlg->setDirectory(dir);
                edit->setText(QStringLiteral("report")); // typed without an extension
                static_cast<QDialog *>(dlg)->accept();   // virtual: the file dialog's own
            }
        });
        timer.start(10);
        click(*w.form, exportCmd);
        // The seam is put back right after the command, so the checks and any later dialogs in
        // this test go through it again.
        dialogs::setSeam(&w.seam);
        QCOMPARE(filters, exportCmd ? QStringLiteral("Export Comma Delimited (*.exp)") : QStringLiteral("text (*.txt)"));
        QVERIFY(QFile::exists(dir + (exportCmd ? "/report.exp" : "/report.txt")));
    }

    // Replacing an existing file keeps its owner, group, mode and names,
    // whichever way it is written: through a new file renamed over it, or in
    // place where that could not keep them.
    void replacingKeepsWhatTheFileHad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("old");
        QTest::newRow("own file") << "own" << QByteArray("old");
        QTest::newRow("another owner") << "owner" << QByteArray("old");
        QTest::newRow("another group") << "group" << QByteArray("old");
        QTest::newRow("second name, longer old text") << "linked" << QByteArray(9000, 'x');
        QTest::newRow("second name, shorter old text") << "linked" << QByteArray("old");
        QTest::newRow("folder the writer may not write in") << "folder" << QByteArray(9000, 'x');
        QTest::newRow("symbolic link to the file") << "symlink" << QByteArray("old");
        QTest::newRow("access list") << "acl" << QByteArray("old");
    }
    void replacingKeepsWhatTheFileHad()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, old);
        // Handing a file to another owner or group needs root, so these cases are skipped
        // otherwise.
        if (::geteuid() != 0 && (kind == "owner" || kind == "group" || kind == "folder"))
            QSKIP("files of other owners are made as root");
        constexpr uid_t kOther = 4321;
        testutil::Tree tree;
        // The tree's root is opened to others so that the child running as kOther can reach the
        // output folder.
        QVERIFY(::chmod(tree.root().constData(), 0755) == 0); // reachable for another user
        const QByteArray dir = tree.mkdir("out");
        const QByteArray file = dir + "/r.txt";
        writeFile(QFile::decodeName(file), old);
        QByteArray target = file;
        QStringList names{"r.txt"};
        mode_t mode = 0644;
        // Each case sets its own distinctive mode, so the mode check after the write shows the
        // file's mode was kept rather than reset.
        if (kind == "owner") {
            QVERIFY(::chown(file.constData(), kOther, kOther) == 0);
            mode = 0604;
        } else if (kind == "group") {
            QVERIFY(::chown(file.constData(), 0, kOther) == 0);
            mode = 0664;
        } else if (kind == "linked") {
            // A second hard link means other.txt must receive the new text as well, and the link
            // count must not change.
            QVERIFY(::link(file.constData(), (dir + "/other.txt").constData()) == 0);
            names << "other.txt";
        } else if (kind == "folder") {
            // The file is the writer's; the folder (root's, 0755) is not.
            QVERIFY(::chown(file.constData(), kOther, kOther) == 0);
        } else if (kind == "acl") {
            // user::rw-, user:4321:rw-, group::r--, mask::rw-, other::r--
            const quint32 acl[] = {2, 0x00060001u, 0, 0x00060002u, kOther, 0x00040004u, 0, 0x00060010u, 0,
                                   0x00040020u, 0};
            // A file system without POSIX access lists refuses the attribute, and the case is
            // skipped.
            if (::setxattr(file.constData(), "system.posix_acl_access", acl, sizeof acl, 0) != 0)
                QSKIP("no access lists here");
        } else if (kind == "symlink") {
            // The write goes through link.txt. Afterwards link.txt must still be a symbolic link,
            // and r.txt must hold the new text.
            target = dir + "/link.txt";
            QVERIFY(::symlink("r.txt", target.constData()) == 0);
            names.prepend("link.txt");
            mode = 0600;
        } else {
            mode = 0640;
        }
        QVERIFY(::chmod(file.constData(), mode) == 0);
        const struct stat before = statOf(file);

        output::ChunkedText text;
        // 300 lines of 25 characters plus their number's digits (10 × 1 + 90 × 2 + 200 × 3 = 790)
        // make 8290 bytes. This is shorter than the 9000-byte old texts, so an in-place write must
        // also cut off the old remainder.
        for (int i = 0; i < 300; ++i)
            text.tail() += "line " + QByteArray::number(i) + " of the new report\r\n";
        // Every line went into tail(), so the expected content is taken as the first piece;
        // value(0) would give an empty array if there were none.
        const QByteArray expected = text.pieces().value(0);
        QString reason;
        const auto write = [&] { return output::writeWhole(QFile::decodeName(target), text, &reason); };
        // In the folder case, the write happens in a child process, and only its result and the
        // file system show it here.
        const bool written = kind == "folder" ? runAs(kOther, kOther, write) : write();
        QVERIFY2(written, qPrintable(reason));

        const struct stat after = statOf(file);
        QCOMPARE(readAll(QFile::decodeName(file)), expected);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        // Masking with 07777 compares the permission bits together with setuid, setgid and sticky.
        QCOMPARE(after.st_mode & 07777, mode);
        QCOMPARE(after.st_nlink, before.st_nlink);
        if (kind == "linked")
            QCOMPARE(readAll(QFile::decodeName(dir + "/other.txt")), expected);
        if (kind == "symlink")
            QVERIFY(S_ISLNK(statOf(target).st_mode));
        if (kind == "acl")
            QVERIFY(::getxattr(file.constData(), "system.posix_acl_access", nullptr, 0) > 0);
        names.sort();
        // System entries are listed too, so no leftover temporary file of any kind goes unnoticed.
        QCOMPARE(QDir(QFile::decodeName(dir)).entryList(QDir::Files | QDir::Hidden | QDir::System), names);
    }

    // A target that is not an ordinary file never holds the program up: a
    // pipe or a character device is written directly, one that cannot be
    // written is told at once, a folder or a socket is refused. The target
    // stays what it was.
    void targetsThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // part of the reason told; empty: written
        QTest::newRow("named pipe that nothing reads") << "fifo" << "nothing reads it";
        QTest::newRow("named pipe with a reader") << "fifo-read" << QString();
        QTest::newRow("named pipe whose reader goes away") << "fifo-leaves" << QString::fromLocal8Bit(std::strerror(EPIPE));
        QTest::newRow("folder") << "folder" << "folder";
        QTest::newRow("socket") << "socket" << "socket";
        QTest::newRow("null device") << "null" << QString();
        QTest::newRow("terminal") << "tty" << QString();
    }
    void targetsThatAreNoFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        testutil::Tree tree;
        Window w(tree.root());
        addRows(*w.form, {{"/srv", "", "", ""}, {"", "a.txt", " 1", "d"}});
        // The dialog gives names with an extension; a device is reached
        // through a link with one.
        const QByteArray target = tree.path("t.txt");
        int reader = -1;
        int socketFd = -1;
        if (kind.startsWith("fifo")) {
            QVERIFY(::mkfifo(target.constData(), 0644) == 0);
            // The read end is opened without blocking. A blocking open of a FIFO would wait here
            // for a writer.
            if (kind != "fifo")
                reader = ::open(target.constData(), O_RDONLY | O_NONBLOCK);
        } else if (kind == "folder") {
            tree.mkdir("t.txt");
        } else if (kind == "socket") {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // The copy is bounded one byte short of sun_path, so the zeroed address keeps a
            // terminating NUL.
            std::strncpy(addr.sun_path, target.constData(), sizeof addr.sun_path - 1);
            QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
        } else if (kind == "null") {
            QVERIFY(::symlink("/dev/null", target.constData()) == 0);
        } else if (kind == "tty") {
            // The pseudo-terminal master is kept as the reader, and the target links to its slave
            // side. The saved text written to the slave can then be read back from the master.
            reader = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (reader < 0 || ::grantpt(reader) != 0 || ::unlockpt(reader) != 0)
                QSKIP("no terminals here");
            QVERIFY(::symlink(::ptsname(reader), target.constData()) == 0);
        }
        // The reader takes nothing and goes away while the save waits for
        // it (once every row has been read, the last cell is the current).
        QTimer leave;
        if (kind == "fifo-leaves") {
            // 3000 long rows give the save far more text than the reader takes before it goes
            // away. The write then has to fail with EPIPE instead of finishing.
            for (int i = 0; i < 3000; ++i)
                addRows(*w.form, {{"", "a file with a rather long name, number " + QByteArray::number(i), " 1", "d"}});
            QObject::connect(&leave, &QTimer::timeout, [&] {
                // The reader closes only once the last row is current, meaning every row has been
                // read and the save is writing.
                if (reader >= 0 && w->Grid->currentCellRow() == w->Grid->rows() - 1) {
                    ::close(reader);
                    reader = -1;
                }
            });
            leave.start(5);
        }
        // The target's file type is recorded before the save, so the final check shows it was not
        // replaced by an ordinary file.
        const mode_t type = statOf(target).st_mode & S_IFMT;
        w.seam.fileAnswers.push_back(QFile::decodeName(target));
        QElapsedTimer clock;
        clock.start();
        w->savebttn->click();
        QVERIFY(clock.elapsed() < 5000);

        if (error.isEmpty()) {
            QCOMPARE(w.seam.count("File Error"), 0);
        } else {
            QCOMPARE(w.seam.count("File Error"), 1);
            const QString text = w.seam.calls.back().text;
            // The target path must appear in the message. The reason is looked for from the third
            // line on.
            QVERIFY2(text.contains(QFile::decodeName(target)) && text.section('\n', 2).contains(error), qPrintable(text));
        }
        if (reader >= 0) {
            QByteArray got;
            char buf[4096];
            pollfd p{reader, POLLIN, 0};
            // The saved report ends with an empty line, so reading stops at "\r\n\r\n". If nothing
            // arrives within two seconds, it stops too.
            while (!got.contains("\r\n\r\n") && ::poll(&p, 1, 2000) > 0) {
                const ssize_t n = ::read(reader, buf, sizeof buf);
                if (n <= 0)
                    break;
                got.append(buf, n);
            }
            QVERIFY2(got.startsWith("Tally's Folderlog") && got.contains("a.txt"), got.constData());
            ::close(reader);
        }
        if (socketFd >= 0)
            ::close(socketFd);
        QCOMPARE(statOf(target).st_mode & S_IFMT, type);
        QVERIFY(idle(*w.form));
    }

    // On a disk too full for the new text the file keeps its old content,
    // whichever way it would have been written.
    void fullDiskLeavesTheFile_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("replaced through a new file") << false;
        QTest::newRow("written in place (second name)") << true;
    }
    void fullDiskLeavesTheFile()
    {
        QFETCH(bool, linked);
        testutil::Tree tree;
        const QByteArray disk = tree.mkdir("disk");
        // Mounting needs privileges. The 64 KiB tmpfs gives a disk that can really be filled.
        if (::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("no small file system can be made here");
        struct Unmount {
            QByteArray at;
            // Detaching in the destructor unmounts the disk on every way out, including an early
            // return from a failed QVERIFY.
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount{disk};
        const QByteArray file = disk + "/r.txt";
        const QByteArray old(3000, 'o');
        writeFile(QFile::decodeName(file), old);
        QStringList names{"filler", "r.txt"};
        if (linked) {
            QVERIFY(::link(file.constData(), (disk + "/r2.txt").constData()) == 0);
            names << "r2.txt";
        }
        {
            // Fills the disk up to its last byte.
            QFile filler(QFile::decodeName(disk + "/filler"));
            // Unbuffered writes reach the file system at once, so the loop stops at the first
            // short or failed 4096-byte write, when the disk is full.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
        output::ChunkedText text;
        // 20000 new bytes cannot fit on the full disk, whichever way the file would be written.
        text.tail() = QByteArray(20000, 'n');
        QString reason;
        QVERIFY(!output::writeWhole(QFile::decodeName(file), text, &reason));
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(readAll(QFile::decodeName(file)), old);
        if (linked)
            QCOMPARE(readAll(QFile::decodeName(disk + "/r2.txt")), old);
        // Only the filler and the original names may remain, with no temporary file left behind.
        QCOMPARE(QDir(QFile::decodeName(disk)).entryList(QDir::Files | QDir::Hidden | QDir::System), names);
    }

    void failingWriteIsReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("read-only file in a read-only folder") << "readonly";
        QTest::newRow("write fails after some bytes") << "fsize";
        QTest::newRow("write would fail after some bytes, file with a second name") << "fsize-linked";
        QTest::newRow("full device") << "devfull";
    }
    void failingWriteIsReported()
    {
        QFETCH(QString, kind);
        testutil::Tree tree;
        Window w(tree.root());
        // 300 rows of at least 42 characters give well over 4096 bytes, enough to pass the file
        // size limit set in the fsize cases.
        for (int i = 0; i < 300; ++i)
            addRows(*w.form, {{"", "file number " + QByteArray::number(i), " 1234", "1/2/03 4:05:06"}});
        const QString dir = QFile::decodeName(tree.mkdir("out"));
        QString target = dir + "/r.txt";
        const QByteArray old = "old content";
        bool keepsOld = true;
        if (kind == "missing") {
            target = dir + "/no/such/folder/r.txt";
            keepsOld = false;
        } else if (kind == "devfull") {
            // A name that leads to a device that takes no bytes.
            if (!QFileInfo::exists(QStringLiteral("/dev/full")))
                QSKIP("no /dev/full here");
            target = dir + "/full.txt";
            // Writes to /dev/full fail, so nothing can be written. The link must still be a link
            // afterwards, not an ordinary file put in its place.
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
            keepsOld = false;
        }
        QStringList names{"r.txt"};
        // An existing target brings the overwrite question, which is answered Yes so that the
        // write is attempted.
        if (keepsOld) {
            writeFile(target, old);
            w.seam.messageAnswers.push_back(dialogs::Answer::Yes);
        }
        if (kind == "fsize-linked") {
            QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(dir + "/r2.txt").constData()) == 0);
            names << "r2.txt";
        }
        w.seam.fileAnswers.push_back(target);

        struct rlimit saved {};
        if (kind == "readonly") {
            if (::geteuid() == 0)
                QSKIP("a read-only folder does not stop root");
            QFile::setPermissions(target, QFile::ReadOwner);
            // The folder keeps read and search but loses write, so neither a new file next to the
            // target nor a write into the target is possible.
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        } else if (kind.startsWith("fsize")) {
            // Any file write past 4 KiB fails (EFBIG) from here on; the
            // signal that comes with it has its default effect, as when
            // the program starts: it would end the program.
            ::getrlimit(RLIMIT_FSIZE, &saved);
            struct rlimit small = saved;
            small.rlim_cur = 4096;
            std::signal(SIGXFSZ, SIG_DFL);
            ::setrlimit(RLIMIT_FSIZE, &small);
        }

        w->savebttn->click();

        if (kind.startsWith("fsize"))
            ::setrlimit(RLIMIT_FSIZE, &saved);
        if (kind == "readonly")
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(w.seam.count("File Error"), 1);
        const QString text = w.seam.calls.back().text;
        QVERIFY2(text.contains(target), qPrintable(text));
        // The text from the third line on must carry a real reason, not just a few characters.
        QVERIFY2(text.section('\n', 2).trimmed().size() > 3, qPrintable(text)); // the reason
        if (keepsOld) {
            QCOMPARE(readAll(target), old);
            QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), names);
        }
        if (kind == "fsize-linked")
            QCOMPARE(readAll(dir + "/r2.txt"), old);
        if (kind == "devfull")
            QVERIFY(QFileInfo(target).isSymLink() && !QFileInfo(target).isFile());
        QVERIFY(idle(*w.form));
    }

    // The progress display at every row: gauge value, maximum and percent text.
    void progressShownAtEveryRow()
    {
        testutil::Tree tree;
        Window w(tree.root());
        addRows(*w.form, {{"/srv", "", "", ""}, {"", "a", " 1", "d"}});
        w.seam.fileAnswers.push_back(QFile::decodeName(tree.path("p.txt")));
        QStringList seen;
        eventyield::setHook([&] {
            // Each yield records the gauge's value, its maximum and the caption. The double blank
            // in the result comes from the format's own blank plus the percent text's leading
            // blank.
            seen << QStringLiteral("%1/%2 %3")
                        .arg(w->Gauge1->value())
                        .arg(w->Gauge1->maximum())
                        .arg(w->gaugecaption->text());
            QVERIFY(!w->Gauge1->isHidden());
            QVERIFY(w->busy());
        });
        w->savebttn->click();
        eventyield::clearHook();
        // The four grid rows (headings, blank row and the two added) give a maximum of 4. Each row
        // shows its progress before it is written, so row r of 4 shows r × 25%.
        QCOMPARE(seen, (QStringList{"0/4  0%", "1/4  25%", "2/4  50%", "3/4  75%"}));
    }

    void percentText_data()
    {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<QString>("text");
        // The text is a blank, at most two characters of the percentage, then "%". So 6.25 shows
        // as "6.", 0.5 as ".5", 99.9999 as "99" and never 100, and any share far below 0.1 as
        // ".0".
        QTest::newRow("first row") << qint64(0) << qint64(1) << " 0%";
        QTest::newRow("one of three") << qint64(1) << qint64(3) << " 33%";
        QTest::newRow("one of sixteen") << qint64(1) << qint64(16) << " 6.%";
        QTest::newRow("one of 200") << qint64(1) << qint64(200) << " .5%";
        QTest::newRow("whole number below 10") << qint64(7) << qint64(100) << " 7%";
        QTest::newRow("ten") << qint64(1) << qint64(10) << " 10%";
        QTest::newRow("last of many") << qint64(999999) << qint64(1000000) << " 99%";
        QTest::newRow("tiny fraction") << qint64(1) << qint64(3000000) << " .0%";
        // 10000000000 rows is beyond 32-bit range, so the count must be handled in 64 bits.
        QTest::newRow("very tiny fraction") << qint64(1) << qint64(10000000000) << " .0%";
    }
    void percentText()
    {
        QFETCH(qint64, row);
        QFETCH(qint64, rows);
        QFETCH(QString, text);
        QCOMPARE(outtext::percentText(row, rows), text);
    }
};

// The form and its dialogs are widgets, so this test needs the full application object.
QTEST_MAIN(TestSaveExport)
#include "tst_save_export.moc"
