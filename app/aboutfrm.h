#pragma once
// aboutfrm: the About window, shown modally from the "About " menu item.

#include <QDialog>

class QLabel;
class QPushButton;

class aboutfrm : public QDialog {
    Q_OBJECT
public:
    explicit aboutfrm(QWidget *parent = nullptr);

    QLabel *Picture1 = nullptr;
    QPushButton *close = nullptr;

protected:
    // Only "Cool" (or the close box) closes the window; Esc does not.
    void keyPressEvent(QKeyEvent *event) override;
};
