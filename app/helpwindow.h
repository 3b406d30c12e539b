#pragma once
// The help window that F1 opens: the program's help document.

#include <QDialog>

class QTextBrowser;

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);
    QTextBrowser *browser() const { return m_browser; }

    // Shows (or raises) the help window of a main window.
    static HelpWindow *showFor(QWidget *owner);
    static void closeFor(QWidget *owner);

private:
    QTextBrowser *m_browser;
};
