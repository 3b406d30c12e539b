#pragma once
// Tool tips with the whole text of a cell that shows only part of it: a
// grid cell, a heading, a Folder column cell, a file list row.

#include <QRect>
#include <QString>

class QAbstractItemView;
class QHelpEvent;
class QModelIndex;
class QStyleOptionViewItem;
class QWidget;

namespace celltips {

// Whether a text that needs `needed` pixels from the left edge of `cell`
// shows in full: it must end within the cell and within `visible` (the
// part of the widget in which the cell can be seen).
bool showsInFull(const QRect &cell, const QRect &visible, int needed);

// Answers a tool tip event for a cell of `widget`: shows `text` when the
// cell shows less than all of it, hides any tip otherwise. The text shows
// exactly as given, blanks and all (never read as markup). Returns whether
// a tip was shown.
bool answer(QHelpEvent *event, QWidget *widget, const QRect &cell, const QRect &visible, int needed,
            const QString &text);

// The same for the item under the event in an item view: its display text,
// measured as the view's delegate lays it out with `option` (the view's
// own item options).
bool answerForItem(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option);

// The text as a tool tip shows it, kept plain.
QString tipText(const QString &text);

} // namespace celltips
