/*
 * Walks the store's grid rows in order, both to build the saved or exported text and to print. The
 * caller's beforeRow runs before each row, so the caller can show progress or stop.
 */
#include "output/reportoutput.h"

namespace output {

outtext::Cells rowCells(const ReportStore &store, qint64 row)
{
    outtext::Cells cells;
    for (int col = 0; col < ReportStore::kColumns; ++col)
        cells[std::size_t(col)] = store.cellView(row, col);
    return cells;
}

Outcome buildText(TextForm form, const ReportStore &store, const outtext::Lengths &lengths, const QString &now,
                  ChunkedText &text, const BeforeRow &beforeRow)
{
    if (form == TextForm::Saved)
        text.tail() += outtext::saveHeading(now);
    const qint64 rows = store.rowCount();
    for (qint64 i = 0; i < rows; ++i) {
        if (!beforeRow(i))
            return Outcome::Stopped;
        if (form == TextForm::Saved)
            outtext::appendSaveRow(text.tail(), rowCells(store, i), lengths);
        else
            outtext::appendExportRow(text.tail(), rowCells(store, i));
    }
    // Reached only when no row was stopped; a stopped build leaves the rows it made in text,
    // without the closing line end.
    text.tail() += outtext::kLineEnd.data();
    return Outcome::Done;
}

Outcome printRows(PageLayout &layout, ReportPrinter &printer, const ReportStore &store, const BeforeRow &beforeRow)
{
    layout.begin();
    const qint64 rows = store.rowCount();
    for (qint64 i = 0; i < rows && !printer.failed(); ++i) {
        if (!beforeRow(i)) {
            layout.abandon();
            return Outcome::Stopped;
        }
        layout.addRow(i, rowCells(store, i));
    }
    if (!printer.failed())
        layout.end();
    // Checked again after end(), since ending the document can itself fail, for example when the
    // PDF cannot be written to its file.
    if (printer.failed()) {
        layout.abandon();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

} // namespace output
