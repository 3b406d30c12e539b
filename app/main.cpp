#include "app/appsetup.h"
#include "app/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    appsetup::configure(app);
    Form1 form;
    form.show();
    return app.exec();
}
