#pragma once
// The printed report's pages, free of widgets and of any real printer: the
// page layout drives a ReportPrinter, which offers just the operations a
// print run needs. The print command feeds it the grid rows; tests record
// the operations.

#include "output/textformat.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// A printer as the print command uses it. The first line printed begins the
// document; endDoc() sends it to the printer, abandonDoc() discards
// everything printed since it began.
class ReportPrinter {
public:
    enum class Orientation { Portrait, Landscape };

    virtual ~ReportPrinter() = default;
    virtual void setOrientation(Orientation orientation) = 0;
    virtual void setFontName(const QString &name) = 0;
    virtual void setFontBold(bool bold) = 0;
    virtual void setFontSize(int points) = 0;
    virtual void printLine(const QString &text) = 0;
    virtual void printEmptyLine() = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;
    virtual void abandonDoc() = 0;

    // The name the person knows the printer by (a printer's name, a file).
    virtual QString name() const = 0;
    // Whether an operation has failed, and why. After a failure the other
    // operations do nothing.
    virtual bool failed() const { return false; }
    virtual QString errorText() const { return {}; }
};

// Makes the printer for one print run.
class PrinterFactory {
public:
    virtual ~PrinterFactory() = default;
    // nullptr ends the print command without printing (the factory has told
    // the person why, where there is anything to tell).
    virtual std::unique_ptr<ReportPrinter> makePrinter(QWidget *parent) = 0;
};

// Lays the grid rows out on pages. Each page starts with a five-line page
// heading in bold 12 point; rows follow in regular 10 point, one line per
// grid row. Every later page repeats the column headings, an empty line and,
// when the page's first row has no Folder cell, the folder it belongs to.
class PageLayout {
public:
    static constexpr int kPortraitLines = 60;
    static constexpr int kLandscapeLines = 49;
    static int linesPerPage(ReportPrinter::Orientation orientation)
    {
        return orientation == ReportPrinter::Orientation::Landscape ? kLandscapeLines : kPortraitLines;
    }

    // now gives the date-time text of the "Report Printed on " line.
    PageLayout(ReportPrinter &printer, bool landscape, const outtext::Lengths &lengths,
               std::function<QString()> now);

    // Sets the printer's orientation.
    void setOrientation();
    // Sets the font and prints the first page heading.
    void begin();
    // Prints grid row i (row 0 being the heading row), starting a new page
    // first when the page is full.
    void addRow(long long row, const outtext::Cells &cells);
    void end();
    void abandon();

    int pageNumber() const { return m_page; }
    int lineCount() const { return m_lines; }

private:
    void pageHeading();
    void count() { ++m_lines; }

    ReportPrinter &m_printer;
    ReportPrinter::Orientation m_orientation;
    int m_capacity;
    outtext::Lengths m_lengths;
    std::function<QString()> m_now;
    int m_page = 1;
    int m_lines = 0;
    QString m_headingLine;
    QString m_currentFolder;
};
