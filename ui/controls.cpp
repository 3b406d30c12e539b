#include "ui/controls.h"

#include <QPainter>
#include <QStyleOption>

namespace ui {

int twipsToPixels(int t)
{
    return (t + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

QRect twips(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

namespace {
QFont makeFont(const QStringList &families, double points, bool bold)
{
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}
} // namespace

QFont sansSerif(double points, bool bold)
{
    return makeFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")},
                    points, bold);
}

QFont arial(double points, bool bold)
{
    return makeFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, points, bold);
}

QFont courier(double points, bool bold)
{
    QFont f = makeFont({QStringLiteral("Courier"), QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
                       points, bold);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

} // namespace ui

Lamp::Lamp(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Lamp::setFillColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_color);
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
    repaint();
}

void Gauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const qint64 span = qint64(maximum()) - minimum();
    if (span > 0) {
        const double frac = double(value() - minimum()) / double(span);
        const int w = int((r.width() - 2) * qBound(0.0, frac, 1.0));
        p.fillRect(QRect(1, 1, w, r.height() - 2), QColor(0, 255, 0));
    }
}
