#pragma once
// The command line: the program's second front end over the scan engine.
//
//   folderscan [FOLDER]                       the window, on FOLDER
//   folderscan --files|--folders ... FOLDER...  a report without a window
//
// A report run scans each FOLDER in turn into one report, exactly as
// successive clicks in the window do, and writes it out as the window's
// Save, Export and Print would: the same bytes for the same report. It
// never makes a widget, and needs no display (a PDF is drawn on the
// offscreen platform).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace commandline {

inline constexpr int kExitOk = 0;
inline constexpr int kExitTrouble = 1; // a folder unread, the report full, an output not written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

struct Request {
    enum class Mode { Window, Report, Help, Version, UsageError };
    Mode mode = Mode::Window;
    QString usageError;

    // Report runs.
    bool files = false; // --files; otherwise --folders
    bool subs = false;
    bool sizes = false;
    QString filter = QStringLiteral("*.*");
    qint64 capacity = 0;
    QString save;   // empty: none; "-": standard output
    QString exportTo;
    QString print;
    bool landscape = false;
    bool quiet = false;

    // The FOLDER arguments, as the raw bytes given (Window: none or one).
    QList<QByteArray> folders;
};

// Reads the arguments (argv[0] is the program). Never touches a display.
Request parse(int argc, const char *const *argv);

// Runs a request that is not for the window (help, version, a usage error or
// a report) and returns the exit status. argv is the program's.
int run(const Request &request, char **argv);

// The help text of --help.
QByteArray helpText();

// The folder the window starts on for the FOLDER argument (empty: the usual
// start folder). When the argument is not a folder that can be read, the
// result is empty and problem says why, for a message.
QByteArray windowStartFolder(const Request &request, QString *problem);

// An argument as an absolute path, "." and ".." taken out by name, no
// doubled or trailing separator.
QByteArray absolutePath(const QByteArray &path);

} // namespace commandline
