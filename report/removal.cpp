// "Remove Rows" and "New Report". Both run at once on the click, without
// processing mode or yields, and leave widths, recorded lengths and the
// counter's colour as they are. The blank row (row 1) is never removed.
// Each removes its rows in one step, so the time grows with the number of
// rows removed and no more.

#include "app/form1.h"
#include "ui/reportgrid.h"

#include <QLabel>

void Form1::remove_Click()
{
    // A selection that starts on the blank row (or above) starts below it.
    if (Grid->selStartRow() < 2)
        Grid->setSelStartRow(2);
    const qint64 first = Grid->selStartRow();
    const qint64 last = Grid->selEndRow();
    // The selected rows go in one step. The selection's first row keeps
    // its index: the row that moves up into it (or the last row, when the
    // removed rows were the last) shows highlighted, and is what a next
    // "Remove Rows" takes.
    if (last >= first)
        Grid->removeRange(first, last - first + 1);
    Label4->setText(QString::number(Grid->rows() - 2));
}

void Form1::Newbttn_Click()
{
    const qint64 rows = Grid->rows();
    if (rows <= 2)
        return; // an empty report: the counter text is not touched
    Grid->removeRange(2, rows - 2);
    Label4->setText(QStringLiteral("0"));
}
