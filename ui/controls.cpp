/*
 * Converts twips to pixels, keeps a window frame on screen, and builds fonts from the installed
 * families first in a given order. It also implements three widgets. A picture label switches
 * between a stored PNG and a picture drawn anew when the device pixel ratio is not one. A circle
 * lamp folds many colour changes into one repaint. A progress bar paints its own border and green
 * fill.
 */
#include "ui/controls.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyleOption>

namespace ui {

int twipsToPixels(int t)
{
    // Rounds to the nearest pixel rather than truncating: 22 twips gives (22 + 7) / 15 = 1, while
    // 7 twips gives 0.
    return (t + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

QPoint placeWithin(const QRect &frame, const QRect &available)
{
    QPoint at = frame.topLeft();
    // Shifts left by the overhang: a frame whose right edge is 1100 within an area ending at 1023
    // moves 77 pixels left.
    if (frame.right() > available.right())
        at.rx() -= frame.right() - available.right();
    if (frame.bottom() > available.bottom())
        at.ry() -= frame.bottom() - available.bottom();
    // The clamp comes after the shift, so an oversized frame ends with its left or top edge on the
    // area's instead of off it.
    at.setX(qMax(at.x(), available.left()));
    at.setY(qMax(at.y(), available.top()));
    return at;
}

namespace {
// The families of the list that are really installed, in the list's order.
// A missing name is left out: fontconfig would otherwise substitute any font
// it likes for it, often one of quite different width or spacing.
QFont makeFont(const QStringList &families, double points, bool bold, QFont::StyleHint hint)
{
    const QStringList installed = QFontDatabase::families();
    QStringList order;
    for (const QString &family : families)
        if (installed.contains(family, Qt::CaseInsensitive))
            order << family;
    // When none of the names is installed, the whole list is kept, so the font still carries the
    // requested families.
    if (order.isEmpty())
        order = families;
    QFont f;
    f.setFamilies(order);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleHint(hint);
    return f;
}
} // namespace

QFont sansSerif(double points, bool bold)
{
    return makeFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")},
                    points, bold, QFont::SansSerif);
}

QFont arial(double points, bool bold)
{
    return makeFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, points, bold, QFont::SansSerif);
}

QFont courier(double points, bool bold)
{
    QFont f = makeFont({QStringLiteral("Courier"), QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
                       points, bold, QFont::TypeWriter);
    // Marks the font fixed pitch in addition to the TypeWriter hint.
    f.setFixedPitch(true);
    return f;
}

} // namespace ui

PictureBox::PictureBox(const QString &png, Draw draw, QWidget *parent)
    : QLabel(parent)
    , m_png(png)
    , m_draw(draw)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    showPicture();
}

void PictureBox::showPicture()
{
    const qreal dpr = devicePixelRatioF();
    // At ratio 1 the stored PNG is shown; at any other ratio m_draw is called with that ratio.
    if (qFuzzyCompare(dpr, 1.0))
        setPixmap(QPixmap(m_png));
    else
        setPixmap(QPixmap::fromImage(m_draw(dpr)));
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    // The window may have moved to a screen of another ratio since.
    if (!qFuzzyCompare(pixmap().devicePixelRatio(), devicePixelRatioF()))
        showPicture();
    QLabel::paintEvent(event);
}

Lamp::Lamp(QWidget *parent)
    : QWidget(parent)
{
    // Clicks pass through to whatever lies beneath the lamp.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Lamp::setFillColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    if (!m_repaintPending) {
        // The flag is only set when visible: a hidden widget gets no paintEvent to clear it, and a
        // stuck flag would block every later update.
        m_repaintPending = isVisible();
        update();
    }
}

void Lamp::paintEvent(QPaintEvent *)
{
    m_repaintPending = false;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_color);
    // One less than the smaller side keeps the one-pixel pen inside the widget: 16×12 gives d =
    // 11, drawn from (2.5, 0.5).
    const int d = qMin(width(), height()) - 1;
    p.drawEllipse(QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d));
}

Gauge::Gauge(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void Gauge::setValueNow(int v)
{
    setValue(v);
    // repaint paints synchronously, so the bar advances even while the event loop is not running.
    repaint();
}

void Gauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // Computed in 64 bits so a range spanning most of int cannot overflow.
    const qint64 span = qint64(maximum()) - minimum();
    if (span > 0) {
        const double frac = double(value() - minimum()) / double(span);
        // The fill spans the width inside the one-pixel border: a width of 102 at value 50 of
        // 0..100 fills 50 pixels.
        const int w = int((r.width() - 2) * qBound(0.0, frac, 1.0));
        p.fillRect(QRect(1, 1, w, r.height() - 2), QColor(0, 255, 0));
    }
}
