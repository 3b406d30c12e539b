#include "ui/celltips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QToolTip>

namespace celltips {

bool showsInFull(const QRect &cell, const QRect &visible, int needed)
{
    const QRect text(cell.left(), cell.top(), needed, cell.height());
    return (cell & visible).contains(text);
}

QString tipText(const QString &text)
{
    // A plain tip shows its text as it is; only a text that looks like
    // markup would be read as such, so that one is escaped (and kept on one
    // line with its blanks).
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

bool answer(QHelpEvent *event, QWidget *widget, const QRect &cell, const QRect &visible, int needed,
            const QString &text)
{
    if (text.isEmpty() || !cell.isValid() || showsInFull(cell, visible, needed)) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), tipText(text), widget, cell & visible);
    return true;
}

bool answerForItem(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option)
{
    const QModelIndex index = view->indexAt(event->pos());
    QWidget *viewport = view->viewport();
    if (!index.isValid()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QStyleOptionViewItem opt = option;
    opt.rect = view->visualRect(index);
    const int needed = view->itemDelegateForIndex(index)->sizeHint(opt, index).width();
    return answer(event, viewport, opt.rect, viewport->rect(), needed, index.data(Qt::DisplayRole).toString());
}

} // namespace celltips
