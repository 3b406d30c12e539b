#include "app/appsetup.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

namespace appsetup {
void configure(QApplication &app)
{
    // No application display name: the platform would append it to every
    // window title, and the About window and message boxes carry their own.
    QApplication::setApplicationName(QStringLiteral("folderscan"));
    QApplication::setDesktopFileName(QStringLiteral("folderscan"));
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setWindowIcon(icon());
}

QIcon icon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/resources/icon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/resources/icon32.png"), QSize(32, 32));
    return icon;
}

} // namespace appsetup
