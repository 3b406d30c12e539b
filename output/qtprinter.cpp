/*
 * Draws the print command's lines with a QPainter, either on a QPrinter or on a QPdfWriter that
 * fills an in-memory buffer. Nothing is opened until the first line, page or end. At that point
 * begin() fixes the orientation, the page and the line slots, and every later call goes through
 * begin() to learn whether the document is still usable. The first failure is kept as the error
 * text and abandons the document. A PDF reaches its file only in endDoc().
 */
#include "output/qtprinter.h"

#include "app/yield.h"
#include "output/targetfile.h"
#include "output/writefile.h"
#include "ui/dialogs.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QBuffer>

namespace {
// Tab stops every 8 columns of the fixed-pitch font.
QString expandTabs(const QString &text)
{
    // Columns are counted in QChars of the text already expanded. For example, "ab\tc" gives "ab",
    // six blanks, then "c" at column 8, and a tab at column 8 gives eight blanks.
    if (!text.contains(QLatin1Char('\t')))
        return text;
    QString out;
    out.reserve(text.size() + 32);
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            out.append(QString(8 - out.size() % 8, QLatin1Char(' ')));
        else
            out.append(c);
    }
    return out;
}
} // namespace

std::unique_ptr<QtReportPrinter> QtReportPrinter::defaultPrinter()
{
    std::unique_ptr<QtReportPrinter> p(new QtReportPrinter);
    p->m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->m_device = p->m_printer.get();
    p->m_name = p->m_printer->printerName();
    if (p->m_name.isEmpty())
        p->m_name = QStringLiteral("the default printer");
    return p;
}

std::unique_ptr<QtReportPrinter> QtReportPrinter::pdfFile(const QString &path)
{
    std::unique_ptr<QtReportPrinter> p(new QtReportPrinter);
    p->m_file = std::make_unique<QBuffer>();
    p->m_path = path;
    p->m_name = path;
    return p;
}

QtReportPrinter::~QtReportPrinter()
{
    if (m_begun && !m_done)
        abandonDoc();
}

void QtReportPrinter::setOrientation(Orientation orientation)
{
    m_orientation = orientation;
}

void QtReportPrinter::setFontName(const QString &name)
{
    // The name asked for first; any fixed-pitch font keeps the columns.
    m_font.setFamilies({name, QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
    m_fontChanged = true;
}

void QtReportPrinter::setFontBold(bool bold)
{
    m_font.setBold(bold);
    m_fontChanged = true;
}

void QtReportPrinter::setFontSize(int points)
{
    m_font.setPointSize(points);
    m_fontChanged = true;
}

bool QtReportPrinter::begin()
{
    // Every operation calls begin(), so any call after the first only reports whether the document
    // is still open and has not failed.
    if (m_begun)
        return !failed() && !m_done;
    m_begun = true;
    // The orientation is read only here, so setOrientation() must come before the first line, page
    // or end to have any effect.
    const QPageLayout::Orientation orientation =
        m_orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (m_file) {
        if (!m_file->open(QIODevice::WriteOnly)) {
            fail(m_file->errorString());
            return false;
        }
        m_pdf = std::make_unique<QPdfWriter>(m_file.get());
        m_pdf->setResolution(600);
        m_pdf->setCreator(QStringLiteral("Tally's Folderscan"));
        // A system set to the US measurement system gets Letter paper and any other gets A4, both
        // with 15 mm margins on every side.
        const bool us = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
        m_pdf->setPageLayout(QPageLayout(QPageSize(us ? QPageSize::Letter : QPageSize::A4), orientation,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        m_device = m_pdf.get();
    } else {
        m_printer->setPageOrientation(orientation);
    }
    if (!m_painter.begin(m_device)) {
        fail(QStringLiteral("The printer could not be started."));
        return false;
    }
    // The printable area, in device pixels, divided into equal line slots.
    m_width = m_device->width();
    m_top = 0;
    // With 6000 device pixels of height and 60 portrait lines, each slot is 100 pixels high, so a
    // full page's count of lines fits exactly.
    m_slot = double(m_device->height()) / PageLayout::linesPerPage(m_orientation);
    m_line = 0;
    return true;
}

void QtReportPrinter::printLine(const QString &text)
{
    if (!begin())
        return;
    if (!text.isEmpty()) {
        // The font reaches the painter only before a line with text, so the flag stays set across
        // any run of empty lines.
        if (m_fontChanged) {
            m_painter.setFont(m_font);
            const QFontMetricsF fm(m_painter.font(), m_device);
            // Centres the font's ascent-plus-descent box in its slot. For example, slot 100,
            // ascent 40 and descent 10 give a baseline at 65, with the box spanning 25 to 75.
            m_baseline = (m_slot + fm.ascent() - fm.descent()) / 2;
            m_fontChanged = false;
        }
        m_painter.drawText(QPointF(0, m_top + m_line * m_slot + m_baseline), expandTabs(text));
    }
    ++m_line;
}

void QtReportPrinter::printEmptyLine()
{
    printLine(QString());
}

void QtReportPrinter::newPage()
{
    if (!begin())
        return;
    if (!m_device->newPage()) {
        fail(QStringLiteral("A new page could not be started."));
        return;
    }
    m_line = 0;
}

void QtReportPrinter::finishPainter()
{
    if (m_painter.isActive())
        m_painter.end();
}

void QtReportPrinter::endDoc()
{
    // An end before any line first starts the document, so the painter and device are always begun
    // before they are ended.
    if (!begin())
        return;
    m_done = true;
    const bool painted = m_painter.end();
    if (m_file) {
        m_pdf.reset();
        if (!painted)
            m_error = QStringLiteral("The PDF document could not be completed.");
        else
            writeFile();
        m_file.reset();
    } else if (!painted || m_printer->printerState() == QPrinter::Error) {
        m_error = QStringLiteral("The printer reported an error.");
    }
}

void QtReportPrinter::abandonDoc()
{
    if (m_done)
        return;
    m_done = true;
    // Only the printer path can be aborted; for a PDF, dropping the writer and the buffer is all
    // it takes.
    if (m_printer && m_painter.isActive())
        m_printer->abort();
    finishPainter();
    m_pdf.reset();
    m_file.reset(); // nothing was written: the target keeps what it had
}

void QtReportPrinter::writeFile()
{
    output::ChunkedText text;
    const QByteArray &pdf = m_file->data();
    // Each slice is at most one piece long, and tail() starts a new piece once the last is full,
    // so the pieces match the slices one to one.
    for (qsizetype at = 0; at < pdf.size(); at += output::ChunkedText::kPiece)
        text.tail() += QByteArrayView(pdf).sliced(at, std::min(output::ChunkedText::kPiece, pdf.size() - at));
    QString reason;
    if (!output::writeWhole(m_path, text, &reason, [] { eventyield::yieldNow(); }))
        m_error = reason;
}

void QtReportPrinter::fail(const QString &reason)
{
    // Only the first failure's reason is kept, so later failures do not replace the earlier
    // explanation.
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? QStringLiteral("Unknown error.") : reason;
    abandonDoc();
}

std::unique_ptr<ReportPrinter> DefaultPrinterFactory::makePrinter(QWidget *parent)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return QtReportPrinter::defaultPrinter();
    const dialogs::Answer answer = dialogs::message(
        parent, dialogs::Icon::Question, QStringLiteral("No Printer"),
        QStringLiteral("No printer is installed.\n\nWould you like to print the report to a PDF file instead?"),
        dialogs::Buttons::YesNo, dialogs::Answer::Yes);
    // Declining here, or cancelling the file choice below, ends the print command without
    // printing.
    if (answer != dialogs::Answer::Yes)
        return nullptr;
    const std::optional<QString> path = output::chooseTargetFile(parent, QStringLiteral("PDF|*.pdf"),
                                                                 QStringLiteral("pdf"));
    if (!path)
        return nullptr;
    return QtReportPrinter::pdfFile(*path);
}

std::unique_ptr<ReportPrinter> PdfPrinterFactory::makePrinter(QWidget *)
{
    return QtReportPrinter::pdfFile(m_path);
}
