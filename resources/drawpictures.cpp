// Writes the program's pictures (drawn by ui/pictures.cpp) as the PNGs
// committed next to this file: the window icon (16 and 32 px, 16 colours),
// the F1 HELP picture (124 x 80) and the About artwork (300 x 214), both
// reduced to 256 colours, all at one device pixel per pixel. Run once when a
// picture changes. (The windows draw the pictures anew on screens with more
// device pixels per pixel, so no larger PNGs are kept.)
//
//   g++ -std=c++20 -fPIC -I. resources/drawpictures.cpp ui/pictures.cpp -o /tmp/drawpictures \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/drawpictures resources

#include "ui/pictures.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

bool save(const QImage &img, const QString &dir, const char *name)
{
    const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name);
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok = save(pictures::icon(16), dir, "icon16.png") && save(pictures::icon(32), dir, "icon32.png")
                    && save(pictures::f1Help(), dir, "f1help.png") && save(pictures::about(), dir, "about.png");
    return ok ? 0 : 1;
}
