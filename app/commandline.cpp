#include "app/commandline.h"

#include "navigation/fsread.h"
#include "navigation/namepattern.h"
#include "output/printlayout.h"
#include "output/qtprinter.h"
#include "output/reportoutput.h"
#include "output/textformat.h"
#include "output/writefile.h"
#include "report/reportbuilder.h"
#include "report/texts.h"
#include "scan/scans.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef FOLDERSCAN_VERSION
#define FOLDERSCAN_VERSION "0"
#endif

namespace commandline {
namespace {

constexpr const char *kProgram = "folderscan";

// --- Standard output and standard error -----------------------------------

// Writes all of the bytes to the descriptor; false with the system's reason
// when a write fails (a closed pipe included: SIGPIPE is ignored).
bool writeFd(int fd, const char *data, qsizetype size, QString *reason)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, std::size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (reason)
                *reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        done += n;
    }
    return true;
}

bool writeFd(int fd, const QByteArray &bytes, QString *reason = nullptr)
{
    return writeFd(fd, bytes.constData(), bytes.size(), reason);
}


// --- Ctrl-C ----------------------------------------------------------------

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
}

// The first SIGINT asks the scan to stop at its next item; a second one
// ends the program at once.
void catchSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &sa, nullptr);
    // A reader that goes away makes the write fail with EPIPE, which is
    // reported, rather than ending the program without a word.
    ::signal(SIGPIPE, SIG_IGN);
}

// Qt's own notes (fonts, runtime folders) stay off standard error: only its
// critical messages get through.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        writeFd(STDERR_FILENO, QByteArray(kProgram) + ": " + message.toLocal8Bit() + '\n');
}

// --- Progress ----------------------------------------------------------------

// Follows the scan: counts the items, keeps the folder being read, tells
// about folders that cannot be read and answers the stop question. On a
// terminal it keeps one line on standard error up to date.
class Progress : public scan::Observer {
public:
    explicit Progress(bool show)
        : m_show(show)
    {
    }

    void yield() override
    {
        ++m_items;
        if (m_show && (m_items & 1023) == 0)
            tick();
    }
    bool stopRequested() override { return g_interrupted != 0; }
    void standIn(const fsread::FolderPtr &folder) override
    {
        if (!m_show)
            return;
        m_folder = folder;
        tick();
    }
    void cannotRead(const QByteArray &path, int error) override
    {
        say("cannot read folder '" + texts::controlsShown(path) + "': " + fsread::errorText(error).toLocal8Bit());
        m_troubled = true;
    }

    // A message on standard error, on a line of its own.
    void say(const QByteArray &text)
    {
        clear();
        writeFd(STDERR_FILENO, QByteArray(kProgram) + ": " + text + '\n');
    }
    // Takes the progress line away.
    void clear()
    {
        if (m_drawn == 0)
            return;
        writeFd(STDERR_FILENO, '\r' + QByteArray(m_drawn, ' ') + '\r');
        m_drawn = 0;
    }

    bool troubled() const { return m_troubled; }

private:
    static qint64 nowMs()
    {
        timespec ts;
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }

    void tick()
    {
        const qint64 now = nowMs();
        if (now - m_last < 100)
            return;
        m_last = now;
        draw();
    }

    void draw()
    {
        int width = 80;
        winsize ws{};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
            width = ws.ws_col;
        const QString count = QString::number(m_items) + QStringLiteral(" items  ");
        QString path = m_folder ? QString::fromUtf8(texts::controlsShown(m_folder->path)) : QString();
        // The line stays shorter than the terminal, so it never wraps; a long
        // path keeps its end.
        const qsizetype room = width - 1 - count.size();
        if (path.size() > room)
            path = room > 3 ? QStringLiteral("...") + path.right(room - 3) : QString();
        const QByteArray line = (count + path).toUtf8();
        const int chars = int((count + path).size());
        QByteArray out = '\r' + line;
        if (chars < m_drawn)
            out += QByteArray(m_drawn - chars, ' ');
        writeFd(STDERR_FILENO, out);
        m_drawn = chars;
    }

    const bool m_show;
    qint64 m_items = 0;
    qint64 m_last = -1000;
    int m_drawn = 0; // characters of the line on the terminal
    fsread::FolderPtr m_folder;
    bool m_troubled = false;
};

// --- The outputs ---------------------------------------------------------------

enum class Built { Done, Stopped };

// The command line's step before each row of an output: Ctrl-C stops it.
bool notInterrupted(qint64)
{
    return !g_interrupted;
}

// The saved report, as "Save Report" makes it, or the comma-delimited one,
// as "Export Report" makes it.
Built buildText(output::TextForm form, const ReportBuilder &report, output::ChunkedText &text)
{
    const QString now = form == output::TextForm::Saved ? texts::nowText() : QString();
    return output::buildText(form, report.store(), report.columns().lengths, now, text, notInterrupted)
            == output::Outcome::Stopped
        ? Built::Stopped
        : Built::Done;
}

bool isStandardOutput(const QString &target)
{
    return target == QStringLiteral("-");
}

// Writes a finished text to its target: standard output, or a file that a
// failure leaves as it was.
bool writeText(const QString &target, const output::ChunkedText &text, QString *reason)
{
    if (!isStandardOutput(target))
        return output::writeWhole(target, text, reason);
    for (const QByteArray &piece : text.pieces())
        if (!writeFd(STDOUT_FILENO, piece, reason))
            return false;
    return true;
}

QByteArray targetName(const QString &target)
{
    return isStandardOutput(target) ? QByteArray("to standard output") : "'" + texts::controlsShown(QFile::encodeName(target)) + "'";
}

// Prints the report into a PDF file as "Print Report" prints it.
// *ok is false, with the reason, when the document could not be made.
Built printPdf(const ReportBuilder &report, const QString &path, bool landscape, bool *ok, QString *reason)
{
    std::unique_ptr<ReportPrinter> printer = QtReportPrinter::pdfFile(path);
    PageLayout layout(*printer, landscape, report.columns().lengths, [] { return texts::nowText(); });
    layout.setOrientation();
    const output::Outcome printed = output::printRows(layout, *printer, report.store(), notInterrupted);
    if (printed == output::Outcome::Stopped)
        return Built::Stopped;
    *ok = printed == output::Outcome::Done;
    if (!*ok)
        *reason = printer->errorText();
    return Built::Done;
}

// The PDF is made in a temporary file and taken into memory, to be written
// to its target like the texts: to standard output, to a device or pipe as
// it is, or in place of a file only once it is complete (so a device is
// never replaced by a file, whoever runs the program).
Built makePdf(const ReportBuilder &report, bool landscape, output::ChunkedText &pdf, bool *ok, QString *reason)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *ok = false;
        *reason = dir.errorString();
        return Built::Done;
    }
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const Built built = printPdf(report, path, landscape, ok, reason);
    if (built == Built::Stopped || !*ok)
        return built;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        *reason = file.errorString();
        return Built::Done;
    }
    while (!file.atEnd()) {
        QByteArray &piece = pdf.tail();
        piece += file.read(output::ChunkedText::kPiece - piece.size());
        if (file.error() != QFileDevice::NoError) {
            *ok = false;
            *reason = file.errorString();
            return Built::Done;
        }
    }
    return Built::Done;
}

// --- The report run ----------------------------------------------------------------

int runReport(const Request &request, char **argv)
{
    catchSignals();
    qInstallMessageHandler(quietQtMessages);
    // The PDF is drawn with the platform's fonts, on the offscreen platform:
    // no display is needed and none is opened, whatever the environment says.
    std::unique_ptr<QCoreApplication> app;
    int appArgc = 1;
    if (!request.print.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("QT_QPA_PLATFORMTHEME");
        app = std::make_unique<QGuiApplication>(appArgc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(appArgc, argv);
    }
    QCoreApplication::setApplicationName(QString::fromLatin1(kProgram));

    Progress progress(!request.quiet && ::isatty(STDERR_FILENO));
    ReportBuilder report(request.capacity);
    const NamePattern pattern(request.filter);
    bool troubled = false;
    bool full = false;
    for (const QByteArray &arg : request.folders) {
        const fsread::FolderPtr folder = fsread::readFolder(absolutePath(arg));
        if (!folder->ok) {
            progress.cannotRead(arg, folder->error);
            continue;
        }
        progress.standIn(folder);
        scan::End end;
        if (request.files)
            end = request.subs ? scan::listFileTree(folder, pattern, report, progress)
                               : scan::listFiles(folder, pattern, report, progress);
        else
            end = scan::reportFolders(folder, request.subs, request.sizes, report, progress);
        if (end == scan::End::Stopped || g_interrupted) {
            progress.clear();
            return kExitInterrupted;
        }
        if (end == scan::End::Overrun) {
            full = true;
            break;
        }
    }
    progress.clear();
    troubled = troubled || progress.troubled();
    if (full) {
        progress.say("the report is full: it holds " + QByteArray::number(report.store().capacity())
                     + " rows (--capacity); the rest is left out");
        troubled = true;
    }

    // Everything is made before anything is written, so a stop on the way
    // leaves every target as it was.
    const bool saveWanted = !request.save.isEmpty()
        || (request.exportTo.isEmpty() && request.print.isEmpty());
    const QString saveTarget = request.save.isEmpty() ? QStringLiteral("-") : request.save;
    output::ChunkedText saved;
    output::ChunkedText exported;
    output::ChunkedText printed;
    bool printedOk = true;
    QString printReason;
    if (saveWanted && buildText(output::TextForm::Saved, report, saved) == Built::Stopped)
        return kExitInterrupted;
    if (!request.exportTo.isEmpty() && buildText(output::TextForm::Exported, report, exported) == Built::Stopped)
        return kExitInterrupted;
    if (!request.print.isEmpty()
        && (makePdf(report, request.landscape, printed, &printedOk, &printReason) == Built::Stopped || g_interrupted))
        return kExitInterrupted;

    const auto write = [&](const QString &target, output::ChunkedText &text) {
        if (g_interrupted)
            return;
        QString reason;
        if (!writeText(target, text, &reason)) {
            progress.say("cannot write " + targetName(target) + ": " + reason.toLocal8Bit());
            troubled = true;
        }
        text = output::ChunkedText();
    };
    if (saveWanted)
        write(saveTarget, saved);
    if (!request.exportTo.isEmpty())
        write(request.exportTo, exported);
    if (!request.print.isEmpty()) {
        if (printedOk) {
            write(request.print, printed);
        } else {
            progress.say("cannot write " + targetName(request.print) + ": " + printReason.toLocal8Bit());
            troubled = true;
        }
    }
    if (g_interrupted)
        return kExitInterrupted;
    return troubled ? kExitTrouble : kExitOk;
}

// --- Arguments -------------------------------------------------------------------

QByteArray versionText()
{
    return QByteArray(kProgram) + " (Tally's Folderscan) " FOLDERSCAN_VERSION "\n";
}

Request usageError(const QString &text)
{
    Request r;
    r.mode = Request::Mode::UsageError;
    r.usageError = text;
    return r;
}

} // namespace

QByteArray helpText()
{
    return QByteArrayLiteral(
        "Usage: folderscan [FOLDER]\n"
        "  or:  folderscan --files [--subs] [--filter PATTERNS] [OUTPUT...] FOLDER...\n"
        "  or:  folderscan --folders [--subs] [--sizes] [OUTPUT...] FOLDER...\n"
        "Open the window with FOLDER as the current folder, or, with --files or\n"
        "--folders, scan each FOLDER in turn into one report and write it out\n"
        "without a window.\n"
        "\n"
        "Reports:\n"
        "      --files            the files of each FOLDER, with their sizes and dates\n"
        "      --folders          the folders below each FOLDER\n"
        "      --subs             every folder below FOLDER as well\n"
        "      --filter PATTERNS  only the files matching PATTERNS (wildcards * and ?,\n"
        "                           several separated by ';'; the default is *.*)\n"
        "      --sizes            each folder with the bytes of all files below it\n"
        "      --capacity N       rows the report holds, heading and blank row\n"
        "                           included (default 10000000)\n"
        "\n"
        "Outputs (any of them, together; '-' is standard output):\n"
        "      --save FILE        fixed-column text report (the default, to standard\n"
        "                           output)\n"
        "      --export FILE      comma-delimited report\n"
        "      --print FILE.pdf   printed pages as PDF\n"
        "      --landscape        print in landscape\n"
        "\n"
        "      --quiet            no progress on standard error\n"
        "      --help             display this help and exit\n"
        "      --version          output version information and exit\n"
        "\n"
        "Exit status: 0 when all went well; 1 when a folder could not be read, the\n"
        "report was full or an output could not be written; 2 for a usage error;\n"
        "130 when interrupted (nothing is written then).\n");
}

Request parse(int argc, const char *const *argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    const QCommandLineOption files(QStringLiteral("files"));
    const QCommandLineOption folders(QStringLiteral("folders"));
    const QCommandLineOption subs(QStringLiteral("subs"));
    const QCommandLineOption filter(QStringLiteral("filter"), QString(), QStringLiteral("PATTERNS"));
    const QCommandLineOption sizes(QStringLiteral("sizes"));
    const QCommandLineOption capacity(QStringLiteral("capacity"), QString(), QStringLiteral("N"));
    const QCommandLineOption save(QStringLiteral("save"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption exportTo(QStringLiteral("export"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption print(QStringLiteral("print"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption landscape(QStringLiteral("landscape"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions(
        {files, folders, subs, filter, sizes, capacity, save, exportTo, print, landscape, quiet, help, version});
    if (!parser.parse(args))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        Request r;
        r.mode = Request::Mode::Help;
        return r;
    }
    if (parser.isSet(version)) {
        Request r;
        r.mode = Request::Mode::Version;
        return r;
    }

    Request r;
    // The FOLDER arguments as the bytes given, not as decoded text, so any
    // name the file system holds can be given.
    const QStringList positional = parser.positionalArguments();
    int next = 1;
    for (const QString &p : positional) {
        while (next < argc && QString::fromLocal8Bit(argv[next]) != p)
            ++next;
        r.folders << (next < argc ? QByteArray(argv[next++]) : p.toLocal8Bit());
    }

    // Each value option once at most.
    for (const QCommandLineOption *o : {&filter, &capacity, &save, &exportTo, &print})
        if (parser.values(*o).size() > 1)
            return usageError(QStringLiteral("--%1 is given more than once").arg(o->names().first()));

    const bool report = parser.isSet(files) || parser.isSet(folders);
    if (!report) {
        for (const QCommandLineOption *o : {&subs, &filter, &sizes, &capacity, &save, &exportTo, &print, &landscape, &quiet})
            if (parser.isSet(*o))
                return usageError(QStringLiteral("--%1 needs --files or --folders").arg(o->names().first()));
        if (r.folders.size() > 1)
            return usageError(QStringLiteral("the window takes one FOLDER; a report of several needs --files or --folders"));
        r.mode = Request::Mode::Window;
        return r;
    }

    r.mode = Request::Mode::Report;
    if (parser.isSet(files) && parser.isSet(folders))
        return usageError(QStringLiteral("--files and --folders cannot be given together"));
    r.files = parser.isSet(files);
    r.subs = parser.isSet(subs);
    if (r.files && parser.isSet(sizes))
        return usageError(QStringLiteral("--sizes goes with --folders"));
    if (!r.files && parser.isSet(filter))
        return usageError(QStringLiteral("--filter goes with --files (a folder report counts every file)"));
    r.sizes = parser.isSet(sizes);
    if (parser.isSet(filter))
        r.filter = parser.value(filter);
    r.capacity = ReportStore::kDefaultCapacity;
    if (parser.isSet(capacity)) {
        bool ok = false;
        r.capacity = parser.value(capacity).toLongLong(&ok);
        if (!ok || r.capacity < 2)
            return usageError(QStringLiteral("--capacity needs a whole number of rows, 2 or more, not '%1'")
                                  .arg(parser.value(capacity)));
    }
    r.save = parser.value(save);
    r.exportTo = parser.value(exportTo);
    r.print = parser.value(print);
    for (const QCommandLineOption *o : {&save, &exportTo, &print})
        if (parser.isSet(*o) && parser.value(*o).isEmpty())
            return usageError(QStringLiteral("--%1 needs a file name").arg(o->names().first()));
    int toStdout = 0;
    for (const QString *target : {&r.save, &r.exportTo, &r.print})
        toStdout += isStandardOutput(*target) ? 1 : 0;
    if (toStdout > 1)
        return usageError(QStringLiteral("only one output can go to standard output"));
    r.landscape = parser.isSet(landscape);
    if (r.landscape && r.print.isEmpty())
        return usageError(QStringLiteral("--landscape goes with --print"));
    r.quiet = parser.isSet(quiet);
    if (r.folders.isEmpty())
        return usageError(QStringLiteral("no FOLDER given"));
    return r;
}

int run(const Request &request, char **argv)
{
    switch (request.mode) {
    case Request::Mode::Help:
        return writeFd(STDOUT_FILENO, helpText()) ? kExitOk : kExitTrouble;
    case Request::Mode::Version:
        return writeFd(STDOUT_FILENO, versionText()) ? kExitOk : kExitTrouble;
    case Request::Mode::UsageError:
        writeFd(STDERR_FILENO, QByteArray(kProgram) + ": " + request.usageError.toLocal8Bit() + "\nTry '"
                                   + kProgram + " --help' for more information.\n");
        return kExitUsage;
    case Request::Mode::Report:
        return runReport(request, argv);
    case Request::Mode::Window:
        break;
    }
    return kExitUsage;
}

QByteArray absolutePath(const QByteArray &path)
{
    QByteArray full = path;
    if (!full.startsWith('/')) {
        // The working folder as the shell names it, when it names it right.
        QByteArray cwd = qgetenv("PWD");
        struct stat a{}, b{};
        if (!cwd.startsWith('/') || ::stat(cwd.constData(), &a) != 0 || ::stat(".", &b) != 0
            || a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
            char buffer[4096];
            cwd = ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray("/");
        }
        full = cwd + '/' + full;
    }
    // "." and doubled separators go; ".." takes out the name before it when
    // that names the same folder (it would not after a link).
    QList<QByteArray> parts; // ".." taken out by name
    QList<QByteArray> kept;  // ".." kept
    for (const QByteArray &part : full.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        kept << part;
        if (part != "..")
            parts << part;
        else if (!parts.isEmpty())
            parts.removeLast();
    }
    const QByteArray clean = '/' + parts.join('/');
    const QByteArray literal = '/' + kept.join('/');
    if (clean == literal)
        return clean;
    struct stat a{}, b{};
    if (::stat(clean.constData(), &a) == 0 && ::stat(literal.constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino)
        return clean;
    return literal;
}

QByteArray windowStartFolder(const Request &request, QString *problem)
{
    problem->clear();
    if (request.folders.isEmpty())
        return {};
    const QByteArray path = absolutePath(request.folders.first());
    const fsread::FolderPtr folder = fsread::readFolder(path);
    if (folder->ok)
        return path;
    *problem = QStringLiteral("The folder %1 cannot be opened: %2.\n\nThe lists show the working folder instead.")
                   .arg(QString::fromLocal8Bit(texts::controlsShown(request.folders.first())), fsread::errorText(folder->error));
    return {};
}

} // namespace commandline
