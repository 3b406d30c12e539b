// Drives the real main window (offscreen) through its buttons, answering its
// dialogs through the dialog seam, and prints one line of measurements.
//
//   folderscan-bench COMMAND FOLDER [--filter TEXT] [--sizes] [--save FILE]
//                    [--export FILE] [--print-pdf FILE] [--landscape]
//                    [--stop-after-ms N] [--capacity N] [--repeat N]
//                    [--readers N]
//
// COMMAND: files-current, files-subs, folders-current or folders-subs.
// --repeat runs the command N times, as repeated clicks do (S covers them
// all); --capacity sets the grid rows the report grid holds, heading and
// blank row included, so a list overrun can be brought about. --readers
// sets the reader threads that read folders ahead of a walk (0: none, every
// folder read by the walk itself; the program's own number otherwise).
// Every message box answered is printed on standard error, one line each:
//   message: TITLE: TEXT (its line breaks as " / ")
// The exit status is 1 when a "File Error" or "Printer Error" was shown.
// Before it, a line output_maxgap_ms=P; last line printed:
//   rows=R scan_ms=S output_ms=O maxgap_ms=G stop_ms=T rss_kb=K
// R report rows after the command; S the command's click; O the output
// clicks; G the longest time the event loop went unserved while the command
// ran (a 5 ms repeating timer); T from the stop click to the command's
// return (-1 without --stop-after-ms); K the peak resident set (VmHWM); P the
// same as G while the output clicks ran (-1 without an output).
// --print-pdf prints the report into a PDF file (portrait, or landscape with
// --landscape) through the print command.

#include "app/appsetup.h"
#include "app/form1.h"
#include "navigation/folderlist.h"
#include "output/qtprinter.h"
#include "scan/readahead.h"
#include "ui/dialogs.h"
#include "ui/reportgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Options {
    QString command;
    QString folder;
    std::optional<QString> filter;
    bool sizes = false;
    std::optional<QString> save;
    std::optional<QString> exportFile;
    std::optional<QString> printPdf;
    bool landscape = false;
    qint64 stopAfterMs = -1;
    qint64 capacity = ReportStore::kDefaultCapacity;
    int repeat = 1;
    int readers = -1;
};

// Answers like a person who wants the command to go through: Yes to a
// question (overwrite), OK to a warning, the given file name to a file dialog.
// Tells every message it answers on standard error and remembers whether an
// output failed.
class BenchSeam : public dialogs::ScriptedSeam {
public:
    bool outputFailed = false;

    dialogs::Answer message(QWidget *parent, dialogs::Icon icon, const QString &title, const QString &text,
                            dialogs::Buttons buttons, dialogs::Answer defaultAnswer) override
    {
        ScriptedSeam::message(parent, icon, title, text, buttons, defaultAnswer);
        std::fprintf(stderr, "message: %s: %s\n", oneLine(title).constData(), oneLine(text).constData());
        std::fflush(stderr);
        if (title == QLatin1String("File Error") || title == QLatin1String("Printer Error"))
            outputFailed = true;
        return buttons == dialogs::Buttons::YesNo ? dialogs::Answer::Yes : dialogs::Answer::Ok;
    }

private:
    // The text on one line: its lines joined by " / ", empty ones left out.
    static QByteArray oneLine(const QString &text)
    {
        QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        return lines.join(QStringLiteral(" / ")).toLocal8Bit();
    }
};


[[noreturn]] void usage(const char *why)
{
    if (why)
        std::fprintf(stderr, "folderscan-bench: %s\n", why);
    std::fprintf(stderr,
                 "usage: folderscan-bench COMMAND FOLDER [--filter TEXT] [--sizes] [--save FILE] [--export FILE]\n"
                 "                        [--print-pdf FILE] [--landscape] [--stop-after-ms N]\n"
                 "                        [--capacity N] [--repeat N] [--readers N]\n"
                 "COMMAND: files-current | files-subs | folders-current | folders-subs\n");
    std::exit(2);
}

qint64 positiveNumber(const QString &value, const char *option)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok || n < 1)
        usage((std::string(option) + " needs a whole number of at least 1").c_str());
    return n;
}

Options parse(int argc, char **argv)
{
    Options o;
    // Each option: its name, whether it takes a value, what it does.
    struct Option {
        const char *name;
        bool takesValue;
        std::function<void(const QString &)> apply;
    };
    const std::vector<Option> table = {
        {"--filter", true, [&](const QString &v) { o.filter = v; }},
        {"--sizes", false, [&](const QString &) { o.sizes = true; }},
        {"--save", true, [&](const QString &v) { o.save = v; }},
        {"--export", true, [&](const QString &v) { o.exportFile = v; }},
        {"--print-pdf", true, [&](const QString &v) { o.printPdf = v; }},
        {"--landscape", false, [&](const QString &) { o.landscape = true; }},
        {"--stop-after-ms", true,
         [&](const QString &v) {
             bool ok = false;
             o.stopAfterMs = v.toLongLong(&ok);
             if (!ok || o.stopAfterMs < 0)
                 usage("--stop-after-ms needs a number of milliseconds");
         }},
        {"--capacity", true, [&](const QString &v) { o.capacity = positiveNumber(v, "--capacity"); }},
        {"--readers", true,
         [&](const QString &v) {
             bool ok = false;
             o.readers = v.toInt(&ok);
             if (!ok || o.readers < 0)
                 usage("--readers needs a whole number of at least 0");
         }},
        {"--repeat", true,
         [&](const QString &v) { o.repeat = int(std::min<qint64>(positiveNumber(v, "--repeat"), INT_MAX)); }},
    };
    std::vector<QString> positional;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, "--", 2) != 0) {
            positional.push_back(QString::fromLocal8Bit(arg));
            continue;
        }
        const Option *found = nullptr;
        for (const Option &opt : table)
            if (std::strcmp(opt.name, arg) == 0)
                found = &opt;
        if (!found)
            usage((std::string("unknown option ") + arg).c_str());
        QString value;
        if (found->takesValue) {
            if (++i >= argc)
                usage((std::string(arg) + " needs a value").c_str());
            value = QString::fromLocal8Bit(argv[i]);
        }
        found->apply(value);
    }
    if (positional.size() != 2)
        usage(nullptr);
    o.command = positional[0];
    o.folder = positional[1];
    return o;
}

long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const Options o = parse(argc, argv);
    if (o.readers >= 0)
        scan::ReadAhead::setReaders(o.readers);

    QApplication app(argc, argv);
    appsetup::configure(app);
    BenchSeam seam;
    dialogs::setSeam(&seam);

    const QByteArray folder = QFile::encodeName(QDir::cleanPath(QFileInfo(o.folder).absoluteFilePath()));
    Form1Options formOptions;
    formOptions.startFolder = folder;
    formOptions.capacity = o.capacity;
    Form1 form(formOptions);
    form.show();
    QCoreApplication::processEvents();

    QPushButton *button = nullptr;
    if (o.command == QLatin1String("files-current"))
        button = form.addbttn;
    else if (o.command == QLatin1String("files-subs"))
        button = form.filesubsbttn;
    else if (o.command == QLatin1String("folders-current"))
        button = form.dirreportbttn;
    else if (o.command == QLatin1String("folders-subs"))
        button = form.fldSubBttn;
    else
        usage("unknown command");

    if (!form.Dir1->setPath(folder) || form.Dir1->path() != folder) {
        std::fprintf(stderr, "folderscan-bench: cannot open %s\n", folder.constData());
        return 1;
    }
    if (o.filter) {
        // Typed as a person would: cleared, then one key at a time.
        form.filtertxt->setFocus();
        form.filtertxt->clear();
        for (const QChar c : *o.filter)
            form.filtertxt->insert(QString(c));
    }
    if (o.sizes)
        form.size->click();
    QCoreApplication::processEvents();

    // The event loop's service while the command runs.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 maxGap = 0;
    bool running = false;
    QTimer ticker;
    ticker.setInterval(5);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (running)
            maxGap = std::max(maxGap, now - lastTick);
        lastTick = now;
    });

    qint64 stopClickNs = -1;
    QTimer stopper;
    stopper.setSingleShot(true);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!running)
            return;
        stopClickNs = clock.nsecsElapsed();
        form.Cancel->click();
    });

    ticker.start();
    if (o.stopAfterMs >= 0)
        stopper.start(int(o.stopAfterMs));
    const qint64 scanStart = clock.nsecsElapsed();
    lastTick = scanStart;
    running = true;
    for (int i = 0; i < o.repeat; ++i)
        button->click();
    const qint64 scanEnd = clock.nsecsElapsed();
    running = false;
    maxGap = std::max(maxGap, scanEnd - lastTick);
    ticker.stop();
    stopper.stop();

    const bool anyOutput = o.save || o.exportFile || o.printPdf;
    const qint64 scanMaxGap = maxGap;
    maxGap = 0;
    ticker.start();
    const qint64 outputStart = clock.nsecsElapsed();
    lastTick = outputStart;
    running = true;
    if (o.save) {
        seam.fileAnswers.push_back(*o.save);
        form.savebttn->click();
    }
    if (o.exportFile) {
        seam.fileAnswers.push_back(*o.exportFile);
        form.exportbttn->click();
    }
    PdfPrinterFactory pdfFactory(o.printPdf.value_or(QString()));
    if (o.printPdf) {
        form.setPrinterFactory(&pdfFactory);
        form.Landscapechk->setChecked(o.landscape);
        form.Printbttn->click();
    }
    const qint64 outputEnd = clock.nsecsElapsed();
    running = false;
    const qint64 outputMaxGap = anyOutput ? std::max(maxGap, outputEnd - lastTick) : -1;
    ticker.stop();
    maxGap = scanMaxGap;

    auto ms = [](qint64 ns) { return ns / 1'000'000; };
    const long long stopMs = stopClickNs >= 0 ? ms(scanEnd - stopClickNs) : -1;
    std::printf("rss_kb is the peak resident set (VmHWM); stop_ms is -1 when no stop was asked for\n");
    std::printf("output_maxgap_ms=%lld\n", outputMaxGap >= 0 ? static_cast<long long>(ms(outputMaxGap)) : -1LL);
    std::printf("rows=%lld scan_ms=%lld output_ms=%lld maxgap_ms=%lld stop_ms=%lld rss_kb=%ld\n",
                static_cast<long long>(form.Grid->rows() - 2), static_cast<long long>(ms(scanEnd - scanStart)),
                static_cast<long long>(ms(outputEnd - outputStart)), static_cast<long long>(ms(maxGap)), stopMs,
                peakRssKb());
    std::fflush(stdout);
    dialogs::setSeam(nullptr);
    return seam.outputFailed ? 1 : 0;
}
