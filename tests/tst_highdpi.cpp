// The windows at a scale factor of 2 on a small screen (1280 x 1024 device
// pixels, so 640 x 512 pixels, with window frames): the main window opens
// with all of its frame on the screen, and the pictures and the icon are
// drawn at two device pixels per pixel. Also the rule that places a window
// within a screen's available area.

#include "app/aboutfrm.h"
#include "app/appsetup.h"
#include "support/testutil.h"
#include "ui/controls.h"
#include "ui/pictures.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class TestHighDpi : public QObject {
    Q_OBJECT
private:
    testutil::Tree tree;

private slots:
    void placeWithin_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("placed");
        // The main window's frame at its own place: 472 x 435 pixels and a
        // frame of 2 at each side.
        const QRect frame(125, 122, 476, 439);
        QTest::newRow("fits: stays") << frame << QRect(0, 0, 800, 800) << QPoint(125, 122);
        QTest::newRow("fits exactly: stays") << frame << QRect(0, 0, 601, 561) << QPoint(125, 122);
        QTest::newRow("too low: up") << frame << QRect(0, 0, 640, 512) << QPoint(125, 73);
        QTest::newRow("too far right and low: up and left") << frame << QRect(0, 0, 560, 480) << QPoint(84, 41);
        QTest::newRow("below a panel at the top") << frame << QRect(0, 30, 640, 482) << QPoint(125, 73);
        QTest::newRow("larger than the area: top left corner")
            << frame << QRect(0, 24, 400, 300) << QPoint(0, 24);
        QTest::newRow("area right of the place") << frame << QRect(1920, 0, 640, 512) << QPoint(1920, 73);
    }
    void placeWithin()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, placed);
        const QPoint at = ui::placeWithin(frame, available);
        QCOMPARE(at, placed);
        if (frame.width() <= available.width() && frame.height() <= available.height())
            QVERIFY(available.contains(QRect(at, frame.size())));
    }

    void mainWindowOpensFullyOnScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), 2.0);
        const QRect available = screen->availableGeometry();
        QCOMPARE(available, QRect(0, 0, 640, 512));

        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCoreApplication::processEvents();
        const QRect frame = f.frameGeometry();
        QVERIFY2(frame != f.geometry(), "the window has a frame");
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())));
        // Moved up only as far as it takes; across it fits where it stands.
        QCOMPARE(frame.bottom(), available.bottom());
        QCOMPARE(frame.left(), ui::twipsToPixels(1875));
        QCOMPARE(f.centralWidget()->size(), QSize(472, 414));

        // The About window too.
        aboutfrm about(&f);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(available.contains(about.frameGeometry()));
    }

    void picturesAreDrawnAtTheScreensRatio()
    {
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        // F1 HELP: 124 x 80 pixels, 248 x 160 device pixels, drawn at that
        // size rather than the stored picture enlarged.
        const QPixmap f1 = f.Picture1->pixmap();
        QCOMPARE(f1.devicePixelRatio(), 2.0);
        QCOMPARE(f1.size(), QSize(248, 160));
        QCOMPARE(f1.deviceIndependentSize(), QSizeF(124, 80));
        const QImage drawn = pictures::f1Help(2.0).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(f1.toImage().convertToFormat(QImage::Format_RGB32), drawn);
        const QImage enlarged =
            QImage(QStringLiteral(":/resources/f1help.png")).convertToFormat(QImage::Format_RGB32).scaled(248, 160);
        QVERIFY(drawn != enlarged);

        // The About artwork.
        aboutfrm about(&f);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QPixmap art = about.Picture1->pixmap();
        QCOMPARE(art.devicePixelRatio(), 2.0);
        QCOMPARE(art.size(), QSize(600, 428));
        QCOMPARE(art.deviceIndependentSize(), QSizeF(300, 214));

        // The icon at 16 and 32 pixels has images of 32 and 64.
        const QIcon icon = f.windowIcon();
        for (int size : {16, 32}) {
            const QPixmap pixmap = icon.pixmap(QSize(size, size), 2.0);
            QCOMPARE(pixmap.size(), QSize(2 * size, 2 * size));
            QImage expected = pictures::icon(2 * size).convertToFormat(QImage::Format_ARGB32);
            expected.setDevicePixelRatio(2.0);
            QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), expected);
        }
    }
};

int main(int argc, char **argv)
{
    // The small screen, with window frames, at a scale factor of 2.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(R"({"windowFrameMargins": true,
                    "screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 1024}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHighDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"
