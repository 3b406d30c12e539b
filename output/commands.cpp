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
#include "output/reportoutput.h"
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

// The window's step before each grid row of an output: the progress step
// (with its yield), the stop check, and the row's cells made the current
// cell in turn as they are read.
output::BeforeRow windowStep(Form1 &form, output::Progress &progress)
{
    return [&form, &progress](qint64 row) {
        progress.step(row);
        if (form.stopflag)
            return false;
        form.Grid->setCurrentCell(row, ReportStore::kColumns - 1);
        return true;
    };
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
    const QString now = format == Format::Save ? texts::nowText() : QString();
    const outtext::Lengths lengths = recordedLengths(form);

    form.setMousePointer(Form1::Hourglass);
    form.show_gauge();
    output::Outcome built;
    {
        output::Progress progress(form, form.Grid->rows());
        built = output::buildText(format == Format::Save ? output::TextForm::Saved : output::TextForm::Exported,
                                  form.Grid->store(), lengths, now, text, windowStep(form, progress));
    }
    if (built == output::Outcome::Stopped) {
        form.hide_gauge();
        form.setMousePointer(Form1::Default);
        return;
    }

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
    output::Progress progress(*this, Grid->rows());
    stopflag = 0;
    if (output::printRows(layout, *printer, Grid->store(), windowStep(*this, progress)) == output::Outcome::Stopped) {
        hide_gauge();
        setMousePointer(Default);
        return;
    }
    hide_gauge();
    setMousePointer(Default);
    if (printer->failed()) {
        dialogs::message(this, dialogs::Icon::Exclamation, QStringLiteral("Printer Error"),
                         QStringLiteral("The report could not be printed on\n%1\n\n%2")
                             .arg(printer->name(), printer->errorText()));
    }
}
