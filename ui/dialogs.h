#pragma once
// Every modal dialog and message box of the program goes through this seam,
// so tests and the benchmark can answer them without a person.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace dialogs {

enum class Icon { Information, Exclamation, Question, Critical };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// A file-type filter in the "description|pattern" form, e.g. "text|*.txt".
struct FileRequest {
    QString filter;
    QString defaultExtension; // without the dot; added to a name typed without one
};

class Seam {
public:
    virtual ~Seam() = default;
    virtual Answer message(QWidget *parent, Icon icon, const QString &title, const QString &text,
                           Buttons buttons, Answer defaultAnswer) = 0;
    // The chosen full file name, or nothing when the user cancelled.
    virtual std::optional<QString> saveFileName(QWidget *parent, const FileRequest &request) = 0;
    // Shows a modal dialog and returns its result.
    virtual int execModal(QDialog &dialog) = 0;
};

// The seam in force (the real dialogs unless a test or the benchmark set another).
Seam &seam();
// Installs a seam; nullptr puts the real dialogs back. Not owned.
void setSeam(Seam *seam);

// Shorthands used by the program.
Answer message(QWidget *parent, Icon icon, const QString &title, const QString &text,
               Buttons buttons = Buttons::Ok, Answer defaultAnswer = Answer::Ok);
std::optional<QString> saveFileName(QWidget *parent, const FileRequest &request);
int execModal(QDialog &dialog);

// The platform's dialogs.
class RealSeam : public Seam {
public:
    Answer message(QWidget *parent, Icon icon, const QString &title, const QString &text,
                   Buttons buttons, Answer defaultAnswer) override;
    std::optional<QString> saveFileName(QWidget *parent, const FileRequest &request) override;
    int execModal(QDialog &dialog) override;
};

// Answers from a script, and a record of what was asked. Used by the tests
// and the benchmark. With no answer queued: a message gets its default
// answer, a file request is cancelled, a modal dialog is closed at once.
class ScriptedSeam : public Seam {
public:
    struct Call {
        enum Kind { Message, File, Modal } kind;
        Icon icon = Icon::Information;
        QString title;
        QString text; // message text, or the filter of a file request
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok;
    };

    std::deque<Answer> messageAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    // Runs while a modal dialog is "shown"; its return value is the result.
    std::function<int(QDialog &)> onModal;
    std::vector<Call> calls;

    Answer message(QWidget *parent, Icon icon, const QString &title, const QString &text,
                   Buttons buttons, Answer defaultAnswer) override;
    std::optional<QString> saveFileName(QWidget *parent, const FileRequest &request) override;
    int execModal(QDialog &dialog) override;

    // Number of recorded message calls with this title.
    int count(const QString &title) const;
};

// Installs a seam for the lifetime of the guard.
class ScopedSeam {
public:
    explicit ScopedSeam(Seam *s) { setSeam(s); }
    ~ScopedSeam() { setSeam(nullptr); }
    ScopedSeam(const ScopedSeam &) = delete;
    ScopedSeam &operator=(const ScopedSeam &) = delete;
};

} // namespace dialogs
