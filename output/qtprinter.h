#pragma once
// The printers the print command prints on: the platform's default printer,
// or a PDF file. Lines are placed on a fixed line grid: the page's printable
// area is divided into as many equal line slots as a page holds lines in its
// orientation, so every page carries its full count of lines, none clipped.

#include "output/printlayout.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class QBuffer;

class QtReportPrinter : public ReportPrinter {
public:
    // The platform's default printer, without a printer dialog.
    static std::unique_ptr<QtReportPrinter> defaultPrinter();
    // A PDF file. The document is made in memory and written to the file
    // in one piece when it is ended, the way a saved report is; an abandoned
    // document leaves the file as it was.
    static std::unique_ptr<QtReportPrinter> pdfFile(const QString &path);

    ~QtReportPrinter() override;

    void setOrientation(Orientation orientation) override;
    void setFontName(const QString &name) override;
    void setFontBold(bool bold) override;
    void setFontSize(int points) override;
    void printLine(const QString &text) override;
    void printEmptyLine() override;
    void newPage() override;
    void endDoc() override;
    void abandonDoc() override;

    QString name() const override { return m_name; }
    bool failed() const override { return !m_error.isEmpty(); }
    QString errorText() const override { return m_error; }

private:
    QtReportPrinter() = default;
    bool begin();
    void fail(const QString &reason);
    void finishPainter();
    void writeFile();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QBuffer> m_file; // the PDF document being made
    QString m_path;
    std::unique_ptr<QPdfWriter> m_pdf;
    QPagedPaintDevice *m_device = nullptr;
    QPainter m_painter;
    QString m_name;
    QString m_error;
    Orientation m_orientation = Orientation::Portrait;
    QFont m_font;
    bool m_begun = false;
    bool m_done = false;
    int m_line = 0; // slot of the next line on the page
    double m_slot = 0;
    double m_top = 0;
    double m_width = 0;
    double m_baseline = 0; // of the current font, from the top of its line slot
    bool m_fontChanged = true;
};

// The print command's printer when the window has none of its own: the
// default printer; when no printer is installed, the person is offered to
// print into a PDF file instead.
class DefaultPrinterFactory : public PrinterFactory {
public:
    std::unique_ptr<ReportPrinter> makePrinter(QWidget *parent) override;
};

// Prints every run into one PDF file.
class PdfPrinterFactory : public PrinterFactory {
public:
    explicit PdfPrinterFactory(QString path)
        : m_path(std::move(path))
    {
    }
    std::unique_ptr<ReportPrinter> makePrinter(QWidget *parent) override;

private:
    QString m_path;
};
