#include "app/appsetup.h"

#include "ui/pictures.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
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
    // The 16 and 32 pixel images as stored, and larger ones drawn for
    // screens with more device pixels per pixel and for larger icon places.
    QIcon icon;
    icon.addFile(QStringLiteral(":/resources/icon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/resources/icon32.png"), QSize(32, 32));
    for (int pixels : {24, 48, 64, 96, 128})
        icon.addPixmap(QPixmap::fromImage(pictures::icon(pixels)));
    return icon;
}

} // namespace appsetup
