/*
 * Builds the About dialog: a fixed-size modal window that a picture fills, with a blue-grey "Cool"
 * button drawn on the picture that accepts the dialog. Sizes and places are given in twips and
 * turned into pixels. Esc is ignored, so only the button or the close box ends it.
 */
#include "app/aboutfrm.h"

#include "ui/controls.h"
#include "ui/pictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

aboutfrm::aboutfrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutfrm"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(QIcon());
    setFont(ui::sansSerif(8.25));
    setModal(true);
    setFixedSize(ui::twipsToPixels(4710), ui::twipsToPixels(3405));
    // Its own place, or up and left as far as it takes to be all on the
    // screen.
    const QRect frame(QPoint(ui::twipsToPixels(2550), ui::twipsToPixels(2430)), size());
    move(screen() ? ui::placeWithin(frame, screen()->availableGeometry()) : frame.topLeft());

    Picture1 = new PictureBox(QStringLiteral(":/resources/about.png"), &pictures::about, this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(ui::twips(60, 60, 4575, 3285));
    Picture1->setFocusPolicy(Qt::TabFocus);

    // The button is a child of the picture, so its twip geometry is measured from the picture's
    // corner, not the dialog's.
    close = new QPushButton(QStringLiteral("Cool"), Picture1);
    close->setObjectName(QStringLiteral("close"));
    close->setGeometry(ui::twips(3510, 60, 915, 375));
    close->setAutoDefault(false);
    QPalette pal = close->palette();
    pal.setColor(QPalette::Button, QColor(128, 128, 255));
    close->setPalette(pal);
    close->setAutoFillBackground(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    QWidget::setTabOrder(Picture1, close);
}

void aboutfrm::keyPressEvent(QKeyEvent *event)
{
    // Returning here skips QDialog's own handling, which would reject the dialog on Esc.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
