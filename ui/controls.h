#pragma once
// Small controls of the main window: the processing lamps and the gauge,
// plus the twips and font helpers the windows are laid out with.

#include <QColor>
#include <QFont>
#include <QProgressBar>
#include <QRect>
#include <QWidget>

class QLabel;

namespace ui {

constexpr int kTwipsPerPixel = 15;

// A rectangle given in twips, in logical pixels.
QRect twips(int left, int top, int width, int height);
int twipsToPixels(int twips);

// Fonts by the names the windows ask for, with metric-compatible fallbacks.
QFont sansSerif(double points, bool bold = false); // "MS Sans Serif"
QFont arial(double points, bool bold = false);     // "Arial"
QFont courier(double points, bool bold = false);   // "Courier"

} // namespace ui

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
