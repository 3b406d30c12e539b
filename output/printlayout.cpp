/*
 * Lays report rows out on a ReportPrinter, page by page. begin() resets the page and line counts
 * and prints the first heading in bold 12-point before dropping to 10-point, so it comes before
 * the first addRow(). addRow() checks the line count against the capacity taken from the
 * orientation. When the page is full it starts a new one with the heading, the remembered
 * column-heading line and, if needed, the current folder. setOrientation() only passes the chosen
 * orientation to the printer.
 */
#include "output/printlayout.h"

#include "report/texts.h"

PageLayout::PageLayout(ReportPrinter &printer, bool landscape, const outtext::Lengths &lengths,
                       std::function<QString()> now)
    : m_printer(printer)
    , m_orientation(landscape ? ReportPrinter::Orientation::Landscape : ReportPrinter::Orientation::Portrait)
    , m_capacity(linesPerPage(m_orientation))
    , m_lengths(lengths)
    , m_now(std::move(now))
{
}

void PageLayout::setOrientation()
{
    m_printer.setOrientation(m_orientation);
}

void PageLayout::begin()
{
    m_page = 1;
    m_lines = 0;
    m_printer.setFontName(QStringLiteral("courier"));
    m_printer.setFontBold(true);
    m_printer.setFontSize(12);
    pageHeading();
    m_printer.setFontBold(false);
    m_printer.setFontSize(10);
}

void PageLayout::pageHeading()
{
    m_printer.printLine(QStringLiteral("Tally's Folderlog"));
    count();
    m_printer.printLine(QStringLiteral("Report Printed on ") + m_now());
    count();
    m_printer.printLine(QStringLiteral("Page ") + QString::fromLatin1(texts::sizeText(m_page)));
    count();
    m_printer.printEmptyLine();
    count();
    m_printer.printEmptyLine();
    count();
}

void PageLayout::addRow(long long row, const outtext::Cells &cells)
{
    // An empty first cell means the row belongs to a folder shown on an earlier row, so the folder
    // name is remembered for repeating after a page break.
    const bool folderShown = !cells[0].empty();
    if (folderShown) {
        QByteArray folder;
        outtext::appendShown(folder, cells[0]);
        m_currentFolder = QString::fromUtf8(folder);
    }
    const QString line = outtext::printRowLine(cells, m_lengths, row == 0);
    // Row 0 is the column heading, kept so it can be repeated at the top of every page.
    if (row == 0)
        m_headingLine = line;

    // The check runs before a row is printed, so a full last page never leads to an empty page.
    if (m_lines == m_capacity) {
        m_lines = 0;
        ++m_page;
        m_printer.newPage();
        m_printer.setFontBold(true);
        m_printer.setFontSize(12);
        pageHeading();
        m_printer.setFontBold(false);
        m_printer.setFontSize(10);
        m_printer.printLine(m_headingLine);
        count();
        m_printer.printEmptyLine();
        count();
        if (!folderShown) {
            m_printer.printLine(m_currentFolder);
            count();
        }
    }
    m_printer.printLine(line);
    count();
}

void PageLayout::end()
{
    m_printer.endDoc();
}

void PageLayout::abandon()
{
    m_printer.abandonDoc();
}
