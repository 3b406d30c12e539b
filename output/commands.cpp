// "Save Report", "Export Report" and "Print Report".
//
// Each runs inside its click handler in output processing mode: one progress
// step and one stop check per grid row, the text gathered in memory and the
// file written once at the end (or the document ended). A stop leaves every
// file as it was; a failure is told to the person, and the window is idle
// again either way.

#include "app/form1.h"
#include "app/yield.h"
#include "output/printlayout.h"
#include "output/qtprinter.h"
#include "output/targetfile.h"
#include "output/textformat.h"
#include "report/texts.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/reportgrid.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>

namespace {
enum class Format { Save, Export };

outtext::Lengths recordedLengths(const Form1 &form)
{
    return {form.recordedLength(0), form.recordedLength(1), form.recordedLength(2), form.recordedLength(3)};
}

// Makes each cell of the row the current cell in turn and reads it.
outtext::Cells readRow(ReportGrid &grid, long long row)
{
    outtext::Cells cells;
    for (int col = 0; col < 4; ++col) {
        grid.setCurrentCell(row, col);
        cells[std::size_t(col)] = grid.store().cellView(row, col);
    }
    return cells;
}

void writeReport(Form1 &form, Format format)
{
    form.stopflag = 0;
    const std::optional<QString> target = format == Format::Save
        ? output::chooseTargetFile(&form, QStringLiteral("text|*.txt"), QStringLiteral("txt"))
        : output::chooseTargetFile(&form, QStringLiteral("Export Comma Delimited|*.exp"), QStringLiteral("exp"));
    if (!target)
        return;

    output::ChunkedText text;
    if (format == Format::Save)
        text.tail() += outtext::saveHeading(texts::nowText());
    const outtext::Lengths lengths = recordedLengths(form);

    form.setMousePointer(Form1::Hourglass);
    form.show_gauge();
    const long long rows = form.Grid->rows();
    {
        output::Progress progress(form, rows);
        for (long long i = 0; i < rows; ++i) {
            progress.step(i);
            if (form.stopflag) {
                form.hide_gauge();
                form.setMousePointer(Form1::Default);
                return;
            }
            const outtext::Cells cells = readRow(*form.Grid, i);
            if (format == Format::Save)
                outtext::appendSaveRow(text.tail(), cells, lengths);
            else
                outtext::appendExportRow(text.tail(), cells);
        }
    }
    text.tail() += outtext::kLineEnd.data();

    // A long write lets the window be served now and then.
    QElapsedTimer served;
    served.start();
    const auto serve = [&served] {
        if (served.elapsed() >= 15) {
            eventyield::yieldNow();
            served.restart();
        }
    };
    QString reason;
    const bool written = output::writeWhole(*target, text, &reason, serve);
    text = output::ChunkedText();
    form.hide_gauge();
    form.setMousePointer(Form1::Default);
    if (!written)
        output::reportWriteFailure(&form, *target, reason);
}
} // namespace

void Form1::savebttn_Click()
{
    writeReport(*this, Format::Save);
}

void Form1::exportbttn_Click()
{
    writeReport(*this, Format::Export);
}

void Form1::Printbttn_Click()
{
    DefaultPrinterFactory defaultFactory;
    PrinterFactory &factory = m_printerFactory ? *m_printerFactory : defaultFactory;
    std::unique_ptr<ReportPrinter> printer = factory.makePrinter(this);
    if (!printer)
        return;

    PageLayout layout(*printer, Landscapechk->isChecked(), recordedLengths(*this), [] { return texts::nowText(); });
    layout.setOrientation();
    setMousePointer(Hourglass);
    show_gauge();
    const long long rows = Grid->rows();
    output::Progress progress(*this, rows);
    stopflag = 0;
    layout.begin();
    for (long long i = 0; i < rows && !printer->failed(); ++i) {
        progress.step(i);
        if (stopflag) {
            hide_gauge();
            setMousePointer(Default);
            layout.abandon();
            return;
        }
        layout.addRow(i, readRow(*Grid, i));
    }
    if (!printer->failed())
        layout.end();
    hide_gauge();
    setMousePointer(Default);
    if (printer->failed()) {
        layout.abandon();
        dialogs::message(this, dialogs::Icon::Exclamation, QStringLiteral("Printer Error"),
                         QStringLiteral("The report could not be printed on\n%1\n\n%2")
                             .arg(printer->name(), printer->errorText()));
    }
}
