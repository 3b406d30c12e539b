// The command line, run as the built program with no display and no
// platform set: its reports byte for byte against the window's Save, Export
// and Print of the same report; usage errors, unreadable folders, a full
// report, outputs that cannot be written, a closed pipe and Ctrl-C, each
// with its exit status; and how the arguments are read.

#include "app/commandline.h"
#include "output/qtprinter.h"
#include "support/testutil.h"
#include "navigation/folderlist.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using testutil::Window;

using testutil::readAll;
using testutil::writeFile;

namespace {

struct Ran {
    int status = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// The environment of a shell with no display: no platform chosen either.
QProcessEnvironment noDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Permissions keep out everyone but the superuser: as root the program runs
// as nobody where a case needs them to hold.
bool canDropToNobody()
{
    return ::geteuid() == 0 && QFile::exists(QStringLiteral("/usr/bin/setpriv"));
}

void startProgram(QProcess &p, const QStringList &args, bool asNobody = false)
{
    p.setProcessEnvironment(noDisplay());
    if (asNobody && ::geteuid() == 0)
        p.start(QStringLiteral("/usr/bin/setpriv"),
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", FOLDERSCAN_BIN} + args);
    else
        p.start(QStringLiteral(FOLDERSCAN_BIN), args);
}

Ran finish(QProcess &p)
{
    Ran r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

Ran runProgram(const QStringList &args, bool asNobody = false)
{
    QProcess p;
    startProgram(p, args, asNobody);
    return finish(p);
}

// A saved report without its "Report Created on " line, the one line that
// differs between two runs.
QByteArray withoutCreatedLine(const QByteArray &saved)
{
    QList<QByteArray> lines = saved.split('\n');
    if (lines.size() > 1 && lines[1].startsWith("Report Created on "))
        lines.removeAt(1);
    return lines.join('\n');
}

// The printed pages as text, without the "Report Printed on " lines; pages
// are parted by form feeds.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("<pdftotext failed>");
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    lines.removeIf([](const QString &l) { return l.trimmed().startsWith(QStringLiteral("Report Printed on ")); });
    return lines.join('\n');
}

QString pdfPageSize(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(60000))
        return {};
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+(.*)")).match(info);
    return m.captured(1);
}

// The fixture: files with fixed sizes and dates, a folder of 70 files (the
// printout runs onto a second page), names with a comma, non-ASCII letters
// and a byte that is not UTF-8, an empty folder and a long path.
void makeFixture(testutil::Tree &t)
{
    const qint64 when = 1700000000;
    t.file("a/x.txt", 3, when);
    t.file("a/notes.md", 1000, when + 3600);
    t.file("a/Grüße, all.txt", 5, when + 7200);
    t.file("a/sub/deep/y.txt", 7, when + 86400);
    for (int i = 0; i < 70; ++i)
        t.file("a/many/f" + QByteArray::number(i).rightJustified(3, '0') + ".txt", i * 11, when + i * 60);
    t.file("a/this-is-a-rather-long-folder-name-that-passes-the-cap/k.txt", 123456789, when);
    t.file("c/z.txt", 12345, when - 86400 * 400);
    t.file("c/img.png", 0, when);
    t.mkdir("empty");
    t.file("bad\xff/q.txt", 42, when);
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testutil::configureApp(); }

    // The same scans in the window, one click per FOLDER, then Save, Export
    // and Print: the program's files are the window's, byte for byte (the
    // printout compared as the text of its pages, and its page size).
    void sameAsTheWindow_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArrayList>("folders"); // below the fixture's root; "" is the root
        QTest::addColumn<QString>("command");        // the window's button
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<bool>("landscape");

        QTest::newRow("files of one folder, filtered")
            << QStringList{"--files", "--filter", "*.txt"} << QByteArrayList{"a"} << "addbttn" << "*.txt" << false
            << false;
        QTest::newRow("files of two trees, landscape")
            << QStringList{"--files", "--subs", "--landscape"} << QByteArrayList{"a", "c"} << "filesubsbttn"
            << "*.*" << false << true;
        QTest::newRow("files of the tree, two patterns")
            << QStringList{"--files", "--subs", "--filter", "*.png; *.MD"} << QByteArrayList{""} << "filesubsbttn"
            << "*.png; *.MD" << false << false;
        QTest::newRow("folders below two folders")
            << QStringList{"--folders"} << QByteArrayList{"", "a"} << "dirreportbttn" << "*.*" << false << false;
        QTest::newRow("folders of the tree with sizes")
            << QStringList{"--folders", "--subs", "--sizes"} << QByteArrayList{""} << "fldSubBttn" << "*.*" << true
            << false;
    }
    void sameAsTheWindow()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArrayList, folders);
        QFETCH(QString, command);
        QFETCH(QString, filter);
        QFETCH(bool, sizes);
        QFETCH(bool, landscape);
        testutil::Tree tree;
        makeFixture(tree);
        QTemporaryDir outDir; // outside the scanned tree
        const QString out = outDir.path();

        // The window.
        {
            Window w(tree.root());
            w->filtertxt->setText(filter);
            w->size->setChecked(sizes);
            w->Landscapechk->setChecked(landscape);
            const std::map<QString, QPushButton *> buttons{{"addbttn", w->addbttn},
                                                           {"filesubsbttn", w->filesubsbttn},
                                                           {"dirreportbttn", w->dirreportbttn},
                                                           {"fldSubBttn", w->fldSubBttn}};
            QPushButton *button = buttons.at(command);
            for (const QByteArray &folder : folders) {
                QVERIFY(w->Dir1->setPath(tree.path(folder)));
                button->click();
            }
            w.seam.fileAnswers = {out + "/window.txt", out + "/window.exp"};
            w->savebttn->click();
            w->exportbttn->click();
            PdfPrinterFactory pdf(out + "/window.pdf");
            w->setPrinterFactory(&pdf);
            w->Printbttn->click();
            w->setPrinterFactory(nullptr);
        }

        // The command line, with the FOLDER arguments as they were given.
        QStringList args = options;
        args << "--save" << out + "/cli.txt" << "--export" << out + "/cli.exp" << "--print" << out + "/cli.pdf";
        for (const QByteArray &folder : folders)
            args << QFile::decodeName(tree.path(folder));
        const Ran ran = runProgram(args);
        QVERIFY2(!ran.crashed && ran.status == 0, ran.err.constData());
        QCOMPARE(ran.out, QByteArray());
        QCOMPARE(ran.err, QByteArray()); // nothing from Qt either

        const QByteArray windowSaved = readAll(out + "/window.txt");
        QVERIFY(windowSaved.count("\r\n") > 6); // rows, not an empty report
        QCOMPARE(withoutCreatedLine(readAll(out + "/cli.txt")), withoutCreatedLine(windowSaved));
        QCOMPARE(readAll(out + "/cli.exp"), readAll(out + "/window.exp"));
        const QString windowPages = pdfText(out + "/window.pdf");
        QVERIFY(windowPages.contains(QStringLiteral("Tally's Folderlog")));
        QCOMPARE(pdfText(out + "/cli.pdf"), windowPages);
        QCOMPARE(pdfPageSize(out + "/cli.pdf"), pdfPageSize(out + "/window.pdf"));
    }

    // Exit statuses and messages, as the program gives them to a shell.
    // "{root}" stands for the fixture's root, "{out}" for a folder the
    // program may write to.
    void statusAndMessages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");    // pattern standard error must match in full
        QTest::addColumn<QString>("out");    // pattern standard output must match in full
        QTest::addColumn<bool>("asNobody");  // needs permissions to hold

        const QString usage = "folderscan: %1\nTry 'folderscan --help' for more information.\n";
        const QString none = QStringLiteral("");
        // A saved report of the given row lines (patterns), after the heading.
        auto saved = [](const QStringList &rows) {
            return QStringLiteral("Tally's Folderlog\r\nReport Created on [^\r]*\r\n\r\nFolder [^\r]*\r\n *\r\n")
                + rows.join(QString()) + QStringLiteral("\r\n");
        };

        QTest::newRow("help") << QStringList{"--help"} << 0 << none
                              << "Usage: folderscan \\[FOLDER\\]\n(.|\n)*--capacity N(.|\n)*" << false;
        QTest::newRow("version") << QStringList{"--version"} << 0 << none
                                 << "folderscan \\(Tally's Folderscan\\) \\d+\\.\\d+\\.\\d+\n" << false;

        struct Usage {
            const char *name;
            QStringList args;
            const char *message;
        };
        const QList<Usage> usages{
            {"unknown option", {"--files", "--bogus", "{root}"}, "Unknown option 'bogus'\\."},
            {"no FOLDER", {"--files"}, "no FOLDER given"},
            {"files and folders", {"--files", "--folders", "{root}"}, "--files and --folders cannot be given together"},
            {"sizes of files", {"--files", "--sizes", "{root}"}, "--sizes goes with --folders"},
            {"filter of folders", {"--folders", "--filter", "*.txt", "{root}"}, "--filter goes with --files.*"},
            {"output without a report", {"--save", "x.txt", "{root}"}, "--save needs --files or --folders"},
            {"two FOLDERs for the window", {"{root}", "{root}"}, "the window takes one FOLDER.*"},
            {"capacity not a number", {"--files", "--capacity", "lots", "{root}"}, "--capacity needs .*'lots'"},
            {"capacity too small", {"--files", "--capacity", "1", "{root}"}, "--capacity needs .*'1'"},
            {"two outputs on standard output", {"--files", "--save", "-", "--export", "-", "{root}"},
             "only one output can go to standard output"},
            {"an output twice", {"--files", "--save", "{out}/a", "--save", "{out}/b", "{root}"},
             "--save is given more than once"},
            {"landscape without print", {"--files", "--landscape", "{root}"}, "--landscape goes with --print"},
            {"missing value", {"--files", "{root}", "--export"}, "Missing value after '--export'\\."},
        };
        for (const Usage &u : usages)
            QTest::newRow((QByteArray("usage: ") + u.name).constData())
                << u.args << 2 << usage.arg(u.message) << none << false;

        QTest::newRow("a FOLDER that is missing, the next one reported")
            << QStringList{"--folders", "{root}/nowhere", "{root}/c"} << 1
            << "folderscan: cannot read folder '{root}/nowhere': No such file or directory\n"
            << saved({"{root}/c/d +\r\n"}) << false;
        QTest::newRow("a FOLDER that is a file")
            << QStringList{"--files", "{root}/c/z.txt"} << 1
            << "folderscan: cannot read folder '{root}/c/z.txt': Not a directory\n" << saved({}) << false;
        QTest::newRow("a folder below that cannot be read, the walk goes on")
            << QStringList{"--files", "--subs", "{root}"} << 1
            << "folderscan: cannot read folder '{root}/a/shut': Permission denied\n"
            << saved({"{root}/a +\r\n", " +x\\.txt .*\r\n", "{root}/c +\r\n", " +z\\.txt .*\r\n",
                      "{root}/locked +\r\n", " +r\\.txt .*\r\n"})
            << true;
        QTest::newRow("the report full: what it holds is written")
            << QStringList{"--files", "--subs", "--capacity", "5", "{root}"} << 1
            << "folderscan: the report is full: it holds 5 rows .*\n"
            << saved({"{root}/a +\r\n", " +x\\.txt .*\r\n", "{root}/a/shut +\r\n"}) << false;
        QTest::newRow("the report full on the second FOLDER")
            << QStringList{"--folders", "--capacity", "4", "{root}/c", "{root}"} << 1
            << "folderscan: the report is full: it holds 4 rows .*\n"
            << saved({"{root}/c/d +\r\n", "{root}/a +\r\n"}) << false;
        QTest::newRow("an output into a missing folder, the others written")
            << QStringList{"--files", "{root}/c", "--save", "{out}/no/such/r.txt", "--export", "-"} << 1
            << "folderscan: cannot write '{out}/no/such/r.txt': .+\n"
            << "Folder ,File Name,Size ,File Date,\r\n,,,,\r\n{root}/c,,,,\r\n,z\\.txt, 4,.*\r\n\r\n" << false;
        QTest::newRow("an output on a full device")
            << QStringList{"--files", "{root}/c", "--export", "/dev/full"} << 1
            << "folderscan: cannot write '/dev/full': No space left on device\n" << none << false;
        QTest::newRow("a PDF into a missing folder")
            << QStringList{"--files", "{root}/c", "--print", "{out}/no/such/r.pdf", "--quiet"} << 1
            << "folderscan: cannot write '{out}/no/such/r.pdf': .+\n" << none << false;
        QTest::newRow("an existing file in a folder that cannot be written")
            << QStringList{"--files", "{root}/c", "--save", "{root}/locked/r.txt"} << 1
            << "folderscan: cannot write '{root}/locked/r.txt': .+\n" << none << true;
    }
    void statusAndMessages()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, err);
        QFETCH(QString, out);
        QFETCH(bool, asNobody);
        if (asNobody && ::geteuid() == 0 && !canDropToNobody())
            QSKIP("permissions do not hold for the superuser");
        testutil::Tree tree;
        tree.file("a/x.txt", 3);
        tree.file("a/shut/hidden.txt", 1);
        tree.file("c/z.txt", 4);
        tree.mkdir("c/d");
        tree.file("locked/r.txt");
        writeFile(QFile::decodeName(tree.path("locked/r.txt")), "old content");
        const QString outDir = QFile::decodeName(tree.mkdir("out"));
        // Readable by all (the temporary folder is not), writable where
        // the program writes; where permissions are to hold, "shut" and
        // "locked" keep the program out.
        ::chmod(tree.root().constData(), 0755);
        ::chmod(tree.path("out").constData(), 0777);
        if (asNobody) {
            ::chmod(tree.path("a/shut").constData(), 0);
            ::chmod(tree.path("locked").constData(), 0555);
        }

        const QString root = QFile::decodeName(tree.root());
        for (QString &a : args)
            a.replace("{root}", root).replace("{out}", outDir);
        const Ran ran = runProgram(args, asNobody);
        ::chmod(tree.path("a/shut").constData(), 0755);
        ::chmod(tree.path("locked").constData(), 0755);

        QVERIFY(!ran.crashed);
        const auto matches = [&](const QString &pattern, const QByteArray &text) {
            QString p = pattern;
            p.replace("{root}", QRegularExpression::escape(root)).replace("{out}", QRegularExpression::escape(outDir));
            return QRegularExpression(QRegularExpression::anchoredPattern(p)).match(QString::fromUtf8(text)).hasMatch();
        };
        QVERIFY2(matches(err, ran.err), ran.err.constData());
        QVERIFY2(matches(out, ran.out), ran.out.constData());
        QCOMPARE(ran.status, status);
        // A failed write leaves the file that was there as it was.
        QCOMPARE(readAll(QFile::decodeName(tree.path("locked/r.txt"))), QByteArray("old content"));
    }

    // A PDF to standard output, or into a named pipe that stays a pipe (a
    // target that is not a file is never replaced by one).
    void printIntoAStream_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("standard output") << false;
        QTest::newRow("named pipe") << true;
    }
    void printIntoAStream()
    {
        QFETCH(bool, fifo);
        testutil::Tree tree;
        tree.file("c/z.txt", 4);
        const QByteArray pipePath = tree.path("pipe");
        QProcess reader;
        if (fifo) {
            QVERIFY(::mkfifo(pipePath.constData(), 0644) == 0);
            reader.start(QStringLiteral("cat"), {QFile::decodeName(pipePath)});
            QVERIFY(reader.waitForStarted());
        }
        const Ran ran = runProgram({"--files", QFile::decodeName(tree.path("c")), "--print",
                                    fifo ? QFile::decodeName(pipePath) : QStringLiteral("-")});
        QVERIFY2(!ran.crashed && ran.status == 0, ran.err.constData());
        QByteArray pdf = ran.out;
        if (fifo) {
            QVERIFY(reader.waitForFinished(10000)); // the program has ended: so has the pipe
            pdf = reader.readAllStandardOutput();
            struct stat st {};
            QVERIFY(::stat(pipePath.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        }
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString saved = QFile::decodeName(tree.path("r.pdf"));
        writeFile(saved, pdf);
        QVERIFY2(pdfText(saved).contains(QStringLiteral("z.txt")), qPrintable(pdfText(saved)));
    }

    // On a terminal, standard error carries one progress line, rewritten in
    // place and taken away at the end; --quiet leaves it out. Errors are
    // told on lines of their own either way.
    void progressOnATerminal_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("progress") << false;
        QTest::newRow("quiet") << true;
    }
    void progressOnATerminal()
    {
        QFETCH(bool, quiet);
        testutil::Tree tree;
        tree.file("a/x.txt", 3);
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const QByteArray slavePath = ::ptsname(master);
        const int slave = ::open(slavePath.constData(), O_RDWR | O_NOCTTY);
        QVERIFY(slave >= 0);
        QProcess p;
        p.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
        QStringList args{"--files", "--subs", QFile::decodeName(tree.root()) + "/no", QFile::decodeName(tree.root()),
                         "--export", QFile::decodeName(tree.path("r.exp"))};
        if (quiet)
            args << "--quiet";
        startProgram(p, args);
        const Ran ran = finish(p);
        ::close(slave);
        QByteArray terminal;
        char buffer[4096];
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            terminal.append(buffer, n);
        ::close(master);

        QCOMPARE(ran.status, 1);
        const QByteArray error = "folderscan: cannot read folder '" + tree.root() + "/no': No such file or directory";
        if (quiet) {
            QCOMPARE(terminal, error + "\r\n"); // the terminal ends lines with CR LF
        } else {
            // The line shows the count and the folder, rewritten in place,
            // and is blanked out at the end.
            QVERIFY2(terminal.startsWith(error + "\r\n\r0 items  " + tree.root()), terminal.constData());
            const QList<QByteArray> drawn = terminal.mid(error.size() + 2).split('\r');
            QVERIFY2(drawn.size() >= 4 && drawn.first().isEmpty() && drawn.last().isEmpty(), terminal.constData());
            QVERIFY(drawn[drawn.size() - 2].trimmed().isEmpty()); // the blanks
            QCOMPARE(drawn[drawn.size() - 2].size(), drawn[drawn.size() - 3].size());
        }
    }

    // A reader that goes away: the failed write is told and the status is 1.
    void closedPipe()
    {
        testutil::Tree tree;
        tree.file("a/x.txt", 3);
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        ::close(fds[0]); // nobody reads
        QProcess p;
        const int writeEnd = fds[1];
        p.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        startProgram(p, {"--files", QFile::decodeName(tree.root())});
        const Ran ran = finish(p);
        ::close(fds[1]);
        QVERIFY(!ran.crashed);
        QCOMPARE(ran.status, 1);
        QCOMPARE(ran.err, QByteArray("folderscan: cannot write to standard output: Broken pipe\n"));
    }

    // Ctrl-C during the scan: nothing is written, any file there stays, and
    // the status is 130. The program's standard error is a terminal whose
    // output is held (as Ctrl-S holds it), so the program waits on its first
    // progress line, before the first folder is read, until the signal has
    // come.
    void interrupted()
    {
        testutil::Tree tree;
        tree.file("a/b/x.txt", 3);
        tree.file("c/y.txt", 4);
        const QString target = QFile::decodeName(tree.path("report.txt"));
        writeFile(target, "old content");
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        QVERIFY(slave >= 0);
        QVERIFY(::tcflow(slave, TCOOFF) == 0);
        QProcess p;
        p.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
        startProgram(p, {"--folders", "--subs", "--sizes", QFile::decodeName(tree.root()), "--save", target,
                         "--export", QFile::decodeName(tree.path("report.exp"))});
        QVERIFY(p.waitForStarted());
        // The signal is sent once the program (not the test's fork of
        // itself, which catches SIGINT too) is catching it.
        const QString proc = QStringLiteral("/proc/%1/").arg(p.processId());
        const QString program = QFileInfo(QStringLiteral(FOLDERSCAN_BIN)).canonicalFilePath();
        bool catching = false;
        for (int i = 0; i < 20000 && !catching; ++i) {
            if (QFileInfo(proc + "exe").canonicalFilePath() == program) {
                const QByteArray text = readAll(proc + "status");
                const qsizetype at = text.indexOf("SigCgt:");
                const QByteArray mask = at < 0 ? QByteArray() : text.mid(at + 7, text.indexOf('\n', at) - at - 7);
                catching = mask.trimmed().toULongLong(nullptr, 16) & (1u << (SIGINT - 1));
            }
            if (!catching)
                ::usleep(500);
        }
        QVERIFY(catching);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(::tcflow(slave, TCOON) == 0);
        const Ran ran = finish(p);
        char buffer[4096];
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        QByteArray terminal;
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            terminal.append(buffer, n);
        ::close(slave);
        ::close(master);
        QVERIFY(!ran.crashed);
        QCOMPARE(ran.status, 130);
        QCOMPARE(ran.out, QByteArray());
        QCOMPARE(readAll(target), QByteArray("old content"));
        QVERIFY(!QFile::exists(QFile::decodeName(tree.path("report.exp"))));
        // Only the progress line was on the terminal, and it was taken away.
        QVERIFY2(terminal.startsWith("\r0 items  " + tree.root()) && terminal.endsWith(" \r"), terminal.constData());
    }

    // What the arguments ask for; FOLDER arguments keep their bytes.
    void readsArguments_data()
    {
        QTest::addColumn<QByteArrayList>("argv");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArrayList>("folders");

        const int window = int(commandline::Request::Mode::Window);
        const int report = int(commandline::Request::Mode::Report);
        QTest::newRow("nothing: the window") << QByteArrayList{} << window << QByteArrayList{};
        QTest::newRow("a FOLDER: the window there") << QByteArrayList{"/srv"} << window << QByteArrayList{"/srv"};
        QTest::newRow("a FOLDER that looks like an option")
            << QByteArrayList{"--", "-x"} << window << QByteArrayList{"-x"};
        QTest::newRow("a name that is not UTF-8, options after FOLDERs")
            << QByteArrayList{"--files", "a\xff", "b", "--subs"} << report << QByteArrayList{"a\xff", "b"};
        QTest::newRow("a FOLDER named like an option's value")
            << QByteArrayList{"--folders", "--save", "x", "x\xfe"} << report << QByteArrayList{"x\xfe"};
        QTest::newRow("help wins") << QByteArrayList{"--files", "--help"} << int(commandline::Request::Mode::Help)
                                   << QByteArrayList{};
    }
    void readsArguments()
    {
        QFETCH(QByteArrayList, argv);
        QFETCH(int, mode);
        QFETCH(QByteArrayList, folders);
        std::vector<const char *> raw{"folderscan"};
        for (const QByteArray &a : argv)
            raw.push_back(a.constData());
        const commandline::Request r = commandline::parse(int(raw.size()), raw.data());
        QCOMPARE(int(r.mode), mode);
        QCOMPARE(QByteArrayList(r.folders), folders);
    }

    // The window's FOLDER: opened when it can be read, otherwise the usual
    // start folder and a message that names it and says why.
    void windowStartFolder_data()
    {
        QTest::addColumn<QByteArray>("arg"); // relative to the fixture, the working folder
        QTest::addColumn<QByteArray>("start"); // relative to the fixture; "-": none
        QTest::addColumn<QString>("problem");

        QTest::newRow("a folder") << QByteArray("a") << QByteArray("a") << QString();
        QTest::newRow("dots and doubled separators") << QByteArray("./a//b/../b/") << QByteArray("a/b") << QString();
        QTest::newRow(".. after a link keeps the link's parent")
            << QByteArray("link/..") << QByteArray("link/..") << QString();
        QTest::newRow("missing") << QByteArray("nowhere") << QByteArray("-")
                                 << "The folder nowhere cannot be opened: No such file or directory.";
        QTest::newRow("a file") << QByteArray("a/f.txt") << QByteArray("-")
                                << "The folder a/f.txt cannot be opened: Not a directory.";
    }
    void windowStartFolder()
    {
        QFETCH(QByteArray, arg);
        QFETCH(QByteArray, start);
        QFETCH(QString, problem);
        testutil::Tree tree;
        tree.mkdir("a/b");
        tree.file("a/f.txt");
        QVERIFY(::symlink("a/b", tree.path("link").constData()) == 0);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFile::decodeName(tree.root())));
        const QByteArray pwd = qgetenv("PWD");
        qputenv("PWD", tree.root());
        commandline::Request request;
        request.folders = {arg};
        QString said;
        const QByteArray got = commandline::windowStartFolder(request, &said);
        QDir::setCurrent(before);
        qputenv("PWD", pwd);
        QCOMPARE(got, start == "-" ? QByteArray() : tree.path(start));
        QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.startsWith(problem), qPrintable(said));
        if (!got.isEmpty()) {
            Window w(got);
            QCOMPARE(w->Dir1->path(), got);
        }
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
