// The program's entry: the window, or a report made on the command line
// (app/commandline.h), which never makes a widget.

#include "app/appsetup.h"
#include "app/commandline.h"
#include "app/form1.h"
#include "ui/dialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const commandline::Request request = commandline::parse(argc, argv);
    if (request.mode != commandline::Request::Mode::Window)
        return commandline::run(request, argv);

    // The window takes no options of its own: the FOLDER argument is read
    // above, so the application sees only the program's name.
    int appArgc = 1;
    QApplication app(appArgc, argv);
    appsetup::configure(app);
    Form1Options options;
    QString problem;
    options.startFolder = commandline::windowStartFolder(request, &problem);
    Form1 form(options);
    form.show();
    if (!problem.isEmpty())
        dialogs::message(&form, dialogs::Icon::Exclamation, QStringLiteral("Folder Error"), problem);
    return app.exec();
}
