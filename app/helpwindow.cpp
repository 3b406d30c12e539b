/*
 * Shows the help document in a dialog that lives as a direct child of its owner window. showFor
 * finds an existing one among the owner's direct children or creates it, so repeated F1 presses
 * raise the same window, and closeFor closes it when the owner closes.
 */
#include "app/helpwindow.h"

#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tally's Folderscan Help"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    m_browser->setSource(QUrl(QStringLiteral("qrc:/resources/DIRTALLY.html")));
    resize(560, 480);
}

HelpWindow *HelpWindow::showFor(QWidget *owner)
{
    auto *help = owner->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!help)
        help = new HelpWindow(owner);
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

void HelpWindow::closeFor(QWidget *owner)
{
    if (auto *help = owner->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly))
        help->close();
}
