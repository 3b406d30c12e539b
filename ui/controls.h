#pragma once
// Small controls of the main window: the processing lamps and the gauge,
// plus the twips and font helpers the windows are laid out with.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QRect>
#include <QWidget>

namespace ui {

constexpr int kTwipsPerPixel = 15;

// A rectangle given in twips, in logical pixels.
QRect twips(int left, int top, int width, int height);
int twipsToPixels(int twips);

// Where a window goes whose frame, at its own position, is `frame`, so that
// all of the frame lies within `available` (a screen's available area): its
// own position when it fits; otherwise moved up and left just far enough.
// A frame wider or taller than the area keeps its left or top edge on the
// area's, so the title bar stays within reach.
QPoint placeWithin(const QRect &frame, const QRect &available);

// Fonts by the names the windows ask for, with metric-compatible fallbacks.
QFont sansSerif(double points, bool bold = false); // "MS Sans Serif"
QFont arial(double points, bool bold = false);     // "Arial"
QFont courier(double points, bool bold = false);   // "Courier"

} // namespace ui

// A picture box: shows a picture at the device pixel ratio of the screen it
// is on. At one device pixel per pixel that is the stored PNG; at any other
// ratio the picture is drawn anew at that ratio, so it stays crisp.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    using Draw = QImage (*)(qreal dpr);
    PictureBox(const QString &png, Draw draw, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPicture();

    QString m_png;
    Draw m_draw;
};

// A filled circle (Shape1, Shape2).
class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget *parent = nullptr);
    QColor fillColor() const { return m_color; }
    void setFillColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color{255, 0, 0};
    // A repaint is already asked for: the lamps change colour once per item,
    // far more often than the window is painted.
    bool m_repaintPending = false;
};

// Gauge1: a horizontal bar, green on the button face, with the caption label
// (gaugecaption) inside it.
class Gauge : public QProgressBar {
    Q_OBJECT
public:
    explicit Gauge(QWidget *parent = nullptr);
    // Sets the value and repaints at once.
    void setValueNow(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
};
