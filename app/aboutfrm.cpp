#include "app/aboutfrm.h"

#include "ui/controls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

aboutfrm::aboutfrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutfrm"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(QIcon());
    setFont(ui::sansSerif(8.25));
    setModal(true);
    setFixedSize(ui::twipsToPixels(4710), ui::twipsToPixels(3405));
    move(ui::twipsToPixels(2550), ui::twipsToPixels(2430));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(ui::twips(60, 60, 4575, 3285));
    Picture1->setPixmap(QPixmap(QStringLiteral(":/resources/about.png")));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setFocusPolicy(Qt::TabFocus);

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
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
