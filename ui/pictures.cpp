#include "ui/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace pictures {

namespace {


// The sixteen colours of the classic palette, plus a transparent entry.
const QList<QRgb> kSixteen = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// Maps every pixel to the nearest of the sixteen colours; pixels less than
// half opaque become transparent.
QImage toSixteenColours(const QImage &src)
{
    QImage out(src.size(), QImage::Format_Indexed8);
    QList<QRgb> table = kSixteen;
    table << qRgba(0, 0, 0, 0);
    out.setColorTable(table);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            int best = 16;
            if (qAlpha(p) >= 128) {
                long bestD = -1;
                for (int i = 0; i < 16; ++i) {
                    const long dr = qRed(p) - qRed(kSixteen[i]), dg = qGreen(p) - qGreen(kSixteen[i]),
                               db = qBlue(p) - qBlue(kSixteen[i]);
                    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (bestD < 0 || d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
            }
            out.setPixel(x, y, uint(best));
        }
    }
    return out;
}

QImage to256Colours(const QImage &src, qreal dpr)
{
    QImage out = src.convertToFormat(QImage::Format_RGB32)
                     .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    out.setDevicePixelRatio(dpr);
    return out;
}

// An image of `size` pixels at a device pixel ratio: a painter on it draws
// in those pixels, and the image has size x dpr device pixels.
QImage canvas(const QSize &size, qreal dpr)
{
    QImage img(qCeil(size.width() * dpr), qCeil(size.height() * dpr), QImage::Format_ARGB32);
    img.setDevicePixelRatio(dpr);
    return img;
}

QFont font(const char *family, int pixels, int weight, bool italic = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

} // namespace

// A yellow folder with a tally (four strokes and a bar across) on its front.
QImage icon(int s)
{
    QImage img(s, s, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const double u = s / 32.0;
    p.scale(u, u);
    p.setPen(QPen(QColor(0, 0, 0), 32.0 / s * 1.0));
    // Back of the folder with its tab.
    p.setBrush(QColor(128, 128, 0));
    QPainterPath back;
    back.moveTo(2, 6);
    back.lineTo(12, 6);
    back.lineTo(15, 9);
    back.lineTo(29, 9);
    back.lineTo(29, 27);
    back.lineTo(2, 27);
    back.closeSubpath();
    p.drawPath(back);
    // A sheet of paper sticking out.
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(6, 8, 19, 10));
    // Front flap.
    p.setBrush(QColor(255, 255, 0));
    QPainterPath front;
    front.moveTo(2, 13);
    front.lineTo(29, 13);
    front.lineTo(29, 28);
    front.lineTo(2, 28);
    front.closeSubpath();
    p.drawPath(front);
    // The tally.
    if (s >= 32) {
        p.setPen(QPen(QColor(0, 0, 128), 2.0, Qt::SolidLine, Qt::FlatCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(9 + 4 * i, 16), QPointF(9 + 4 * i, 26));
        p.setPen(QPen(QColor(255, 0, 0), 2.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(6, 25), QPointF(25, 17));
    } else {
        p.setPen(QPen(QColor(0, 0, 128), 2.0, Qt::SolidLine, Qt::FlatCap));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(9 + 6 * i, 16), QPointF(9 + 6 * i, 26));
        p.setPen(QPen(QColor(255, 0, 0), 2.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(5, 25), QPointF(25, 17));
    }
    p.end();
    return toSixteenColours(img);
}

// A finger pressing a red button lettered F1 HELP, on the window's grey.
QImage f1Help(qreal dpr)
{
    QImage img = canvas(QSize(124, 80), dpr);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The key's base, seen slightly from above.
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(96, 96, 96));
    p.drawEllipse(QRectF(6, 34, 74, 40));
    // The red button, pressed down a little.
    QRadialGradient red(QPointF(34, 44), 40);
    red.setColorAt(0, QColor(255, 110, 110));
    red.setColorAt(0.6, QColor(224, 0, 0));
    red.setColorAt(1, QColor(150, 0, 0));
    p.setBrush(red);
    p.setPen(QPen(QColor(110, 0, 0), 1.2));
    p.drawEllipse(QRectF(10, 30, 66, 38));
    // Lettering.
    p.setPen(QColor(255, 255, 255));
    p.setFont(font("Liberation Sans", 15, QFont::Black));
    p.drawText(QRectF(10, 31, 66, 19), Qt::AlignCenter, QStringLiteral("F1"));
    p.setFont(font("Liberation Sans", 13, QFont::Bold));
    p.drawText(QRectF(10, 47, 66, 16), Qt::AlignCenter, QStringLiteral("HELP"));

    // The hand, coming in from the upper right, its index finger on the
    // button's edge.
    const QColor skin(250, 205, 160), skinLine(150, 90, 50);
    p.setPen(QPen(skinLine, 1.2));
    p.setBrush(skin);
    QPainterPath finger;
    finger.moveTo(60, 34);
    finger.cubicTo(56, 30, 58, 25, 63, 24);
    finger.lineTo(94, 10);
    finger.lineTo(101, 22);
    finger.lineTo(70, 38);
    finger.cubicTo(66, 40, 62, 38, 60, 34);
    finger.closeSubpath();
    p.drawPath(finger);
    // Nail.
    p.setBrush(QColor(255, 232, 220));
    p.drawEllipse(QRectF(60, 28, 7, 5));
    // Back of the hand with the folded fingers.
    p.setBrush(skin);
    QPainterPath hand;
    hand.moveTo(88, 12);
    hand.cubicTo(96, 4, 110, 4, 116, 12);
    hand.lineTo(118, 30);
    hand.cubicTo(110, 36, 100, 34, 96, 28);
    hand.lineTo(92, 24);
    hand.closeSubpath();
    p.drawPath(hand);
    p.drawLine(QPointF(101, 22), QPointF(106, 30));
    p.drawLine(QPointF(104, 16), QPointF(112, 24));
    // Cuff.
    p.setBrush(QColor(40, 60, 160));
    p.setPen(QPen(QColor(20, 30, 90), 1));
    QPainterPath cuff;
    cuff.moveTo(112, 4);
    cuff.lineTo(124, 0);
    cuff.lineTo(124, 34);
    cuff.lineTo(116, 33);
    cuff.closeSubpath();
    p.drawPath(cuff);

    // Press marks.
    p.setPen(QPen(QColor(0, 0, 0), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 22), QPointF(46, 16));
    p.drawLine(QPointF(57, 19), QPointF(56, 12));
    p.drawLine(QPointF(44, 27), QPointF(38, 24));

    // "Press" written where the eye lands last.
    p.setPen(QColor(0, 0, 128));
    p.setFont(font("Liberation Sans", 11, QFont::Bold, true));
    p.drawText(QRectF(4, 2, 48, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Press"));
    p.drawText(QRectF(82, 60, 40, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("for help"));
    p.end();
    return to256Colours(img, dpr);
}

// The About artwork: title, version line and an open folder with a tally
// sheet. The top right corner stays quiet: the "Cool" button sits there.
QImage about(qreal dpr)
{
    QImage img = canvas(QSize(300, 214), dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, 214);
    sky.setColorAt(0, QColor(10, 20, 90));
    sky.setColorAt(0.55, QColor(30, 80, 160));
    sky.setColorAt(1, QColor(120, 190, 220));
    p.fillRect(QRectF(0, 0, 300, 214), sky);

    // Faint grid lines like a report running into the distance.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    for (int i = 0; i <= 12; ++i) {
        const double x = 150 + (i - 6) * 12;
        p.drawLine(QPointF(x, 120), QPointF(150 + (i - 6) * 60, 214));
    }
    for (int j = 0; j < 6; ++j) {
        const double y = 124 + j * j * 3.2 + j * 4;
        p.drawLine(QPointF(0, y), QPointF(300, y));
    }

    // The folder.
    p.setPen(QPen(QColor(60, 40, 0), 1.5));
    p.setBrush(QColor(190, 150, 30));
    QPainterPath back;
    back.moveTo(24, 100);
    back.lineTo(58, 100);
    back.lineTo(66, 108);
    back.lineTo(118, 108);
    back.lineTo(118, 186);
    back.lineTo(24, 186);
    back.closeSubpath();
    p.drawPath(back);
    // A sheet with a tally.
    p.setBrush(QColor(255, 255, 255));
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.save();
    p.translate(44, 88);
    p.rotate(-6);
    p.drawRect(QRectF(0, 0, 62, 70));
    p.setPen(QPen(QColor(0, 0, 128), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(12 + 8 * i, 10), QPointF(12 + 8 * i, 34));
    p.setPen(QPen(QColor(220, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 32), QPointF(48, 12));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (int k = 0; k < 4; ++k)
        p.drawLine(QPointF(8, 44 + 6 * k), QPointF(54 - 6 * (k % 2), 44 + 6 * k));
    p.restore();
    // Front flap.
    QLinearGradient flap(0, 130, 0, 190);
    flap.setColorAt(0, QColor(255, 230, 90));
    flap.setColorAt(1, QColor(230, 180, 30));
    p.setBrush(flap);
    p.setPen(QPen(QColor(60, 40, 0), 1.5));
    QPainterPath front;
    front.moveTo(18, 134);
    front.lineTo(124, 134);
    front.lineTo(118, 188);
    front.lineTo(24, 188);
    front.closeSubpath();
    p.drawPath(front);

    // Magnifying glass over the folder's corner.
    p.setPen(QPen(QColor(40, 40, 40), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(132, 176), QPointF(150, 196));
    p.setPen(QPen(QColor(220, 220, 230), 4));
    p.setBrush(QColor(180, 220, 255, 110));
    p.drawEllipse(QPointF(118, 160), 19, 19);

    // Title and version line.
    QFont title = font("Liberation Serif", 30, QFont::Bold, true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 30));
    p.drawText(QRectF(12, 44, 288, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tally's Folderscan"));
    p.setPen(QColor(255, 240, 120));
    p.drawText(QRectF(10, 42, 288, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tally's Folderscan"));

    p.setFont(font("Liberation Sans", 13, QFont::Bold));
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(14, 12, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version 1.0"));

    p.setFont(font("Liberation Sans", 12, QFont::Normal));
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(150, 100, 145, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Reports of the files and folders on your drives"));
    p.setFont(font("Liberation Sans", 10, QFont::Normal, true));
    p.setPen(QColor(20, 30, 60));
    p.drawText(QRectF(150, 186, 145, 22), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Save \u00b7 Export \u00b7 Print"));
    p.end();
    return to256Colours(img, dpr);
}

} // namespace pictures
