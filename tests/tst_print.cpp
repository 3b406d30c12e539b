// "Print Report": the printer operations of a run (recorded), the page
// breaks in both orientations, the stop, failures, the offer of a PDF file
// when no printer is installed, and one real print into a PDF read back.

#include "app/yield.h"
#include "output/qtprinter.h"
#include "report/texts.h"
#include "support/testutil.h"
#include "ui/controls.h"
#include "ui/reportgrid.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

using testutil::Window;

namespace {
// Records every printer operation as one text.
class Recorder : public ReportPrinter {
public:
    // ops is held by reference, so the recorded operations outlive this printer and are read
    // through the factory. A negative failAfter never fails.
    Recorder(QStringList &ops, int failAfter)
        : m_ops(ops)
        , m_failAfter(failAfter)
    {
    }
    void setOrientation(Orientation o) override
    {
        add(o == Orientation::Landscape ? "orientation landscape" : "orientation portrait");
    }
    void setFontName(const QString &name) override { add("font " + name); }
    void setFontBold(bool bold) override { add(bold ? "bold on" : "bold off"); }
    void setFontSize(int points) override { add("size " + QString::number(points)); }
    void printLine(const QString &text) override { add("line " + text); }
    void printEmptyLine() override { add("empty"); }
    void newPage() override { add("new page"); }
    void endDoc() override { add("end"); }
    void abandonDoc() override { add("abandon"); }
    QString name() const override { return QStringLiteral("Recorder"); }
    // failed() turns true once the shared list holds failAfter entries. With 16, it turns true
    // right after the 16th operation is recorded.
    bool failed() const override { return m_failAfter >= 0 && m_ops.size() >= m_failAfter; }
    QString errorText() const override { return QStringLiteral("Out of paper."); }

private:
    void add(const QString &op) { m_ops << op; }
    QStringList &m_ops;
    int m_failAfter;
};

// Every makePrinter call returns a new Recorder that appends to the same ops list.
class RecordingFactory : public PrinterFactory {
public:
    QStringList ops;
    int failAfter = -1; // the printer fails once this many operations are recorded
    std::unique_ptr<ReportPrinter> makePrinter(QWidget *) override
    {
        return std::make_unique<Recorder>(ops, failAfter);
    }
};

// The four fields are folder, file name, size and date; a folder row fills only the first. The
// string_view points into path's bytes, which stay alive for the whole call.
void addFolder(Form1 &form, const QByteArray &path)
{
    form.appendAndCount({std::string_view(path.constData(), std::size_t(path.size())), "", "", ""});
}
// A file row leaves the folder empty and uses the fixed size " 1" and date "d", which fileLine
// expects.
void addFile(Form1 &form, const QByteArray &name)
{
    form.appendAndCount({"", std::string_view(name.constData(), std::size_t(name.size())), " 1", "d"});
}

// Row lines with the start-up recorded lengths 7, 9, 5 and 9.
const QString kTab = QStringLiteral("\t");
// Each column is padded to its width and then ended with a tab: 13, 13, 9 and 13 characters
// ("Folder " plus 6 spaces, and so on).
QString headingLine()
{
    return "Folder " + QString(6, ' ') + kTab + "File Name" + QString(4, ' ') + kTab + "Size " + QString(4, ' ')
        + kTab + "File Date" + QString(4, ' ') + kTab;
}
QString folderLine(const QString &path)
{
    return path + QString(15, ' ') + kTab + QString(13, ' ') + kTab + QString(9, ' ') + kTab + QString(13, ' ')
        + kTab;
}
// leftJustified pads the name to 13 characters. The folder column is blank for file rows.
QString fileLine(const QString &name)
{
    return QString(15, ' ') + kTab + name.leftJustified(13) + kTab + " 1" + QString(7, ' ') + kTab + "d"
        + QString(12, ' ') + kTab;
}

// Each page top is these nine operations. The three bold lines and the two empty lines are 5 of
// the page's printed lines; the date line is in normalised form.
QStringList pageHeading(int page)
{
    return {"bold on", "size 12", "line Tally's Folderlog", "line Report Printed on <now>",
            "line Page  " + QString::number(page), "empty", "empty", "bold off", "size 10"};
}

// The date-time after "Report Printed on " varies; it is checked once.
QStringList normalised(QStringList ops)
{
    for (QString &op : ops)
        if (op.startsWith("line Report Printed on "))
            op = "line Report Printed on <now>";
    return ops;
}

// Only "line" and "empty" operations use up page lines; font, orientation and page operations do
// not.
int linesOf(const QStringList &ops)
{
    int n = 0;
    for (const QString &op : ops)
        n += op.startsWith("line ") || op == "empty";
    return n;
}

// Checks the state the form must return to after any print, whether it ended, was stopped or
// failed: not busy, progress gauge hidden, default pointer and Print button enabled.
bool idle(Form1 &form)
{
    return !form.busy() && form.Gauge1->isHidden() && form.mousePointer() == Form1::Default
        && form.Printbttn->isEnabled();
}

// Runs the external pdftotext with layout mode and output to stdout, which ends each page with a
// form feed. An empty string means it did not finish within 30 seconds.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testutil::configureApp(); }

    void emptyReportOperations_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    // The click prints synchronously, so the ops are complete when click() returns. Grid rows 0
    // and 1 are the column heading and a blank row, which are printed even when no data rows
    // exist.
    void emptyReportOperations()
    {
        QFETCH(bool, landscape);
        testutil::Tree tree;
        Window w(tree.root());
        RecordingFactory factory;
        w->setPrinterFactory(&factory);
        w->Landscapechk->setChecked(landscape);

        // Reading the time before and after the click brackets the print, so a change of minute
        // during it is still accepted.
        const QString before = texts::nowText();
        w->Printbttn->click();
        const QString after = texts::nowText();

        const QString blankLine = QString(15, ' ') + kTab + QString(13, ' ') + kTab + QString(9, ' ') + kTab
            + QString(13, ' ') + kTab;
        QStringList expected{landscape ? "orientation landscape" : "orientation portrait", "font courier"};
        expected << pageHeading(1) << "line " + headingLine() << "line " + blankLine << "end";
        QCOMPARE(normalised(factory.ops), expected);
        // Index 5 is the date line: orientation, font, bold on and size 12 come first, then the
        // title line.
        const QString dated = factory.ops[5];
        QVERIFY2(dated == "line Report Printed on " + before || dated == "line Report Printed on " + after,
                 qPrintable(dated));
        QVERIFY(idle(*w.form));
    }

    // Row 55 (portrait) or 44 (landscape) opens page 2. Its top repeats the
    // column headings and, for a file row, the folder it belongs to.
    void pageBreak_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("fileRowOpensPage");
        QTest::newRow("portrait, file row") << false << true;
        QTest::newRow("portrait, folder row") << false << false;
        QTest::newRow("landscape, file row") << true << true;
        QTest::newRow("landscape, folder row") << true << false;
    }
    // Trace for portrait: 60 lines per page, minus 5 heading lines, leaves grid rows 0 to 54 on
    // page 1, so row 55 opens page 2. In landscape, 49 minus 5 gives row 44. The loop adds two
    // more rows after the break row.
    void pageBreak()
    {
        QFETCH(bool, landscape);
        QFETCH(bool, fileRowOpensPage);
        const int capacity = landscape ? 49 : 60;
        const int firstRowOfPage2 = capacity - 5; // 55 or 44
        testutil::Tree tree;
        Window w(tree.root());
        // Grid rows 2.. : folder rows at 2 and 20, file rows, and at the
        // break either a file row or a third folder row.
        for (int row = 2; row < firstRowOfPage2 + 3; ++row) {
            if (row == 2)
                addFolder(*w.form, "/srv/first");
            else if (row == 20)
                addFolder(*w.form, "/srv/second");
            else if (row == firstRowOfPage2 && !fileRowOpensPage)
                addFolder(*w.form, "/srv/third");
            else
                addFile(*w.form, "f" + QByteArray::number(row));
        }
        RecordingFactory factory;
        w->setPrinterFactory(&factory);
        w->Landscapechk->setChecked(landscape);
        w->Printbttn->click();

        const QStringList ops = normalised(factory.ops);
        const qsizetype brk = ops.indexOf("new page");
        QVERIFY(brk > 0);
        QCOMPARE(ops.count("new page"), 1);
        // ops.mid(0, brk) also holds the orientation and font operations, but linesOf ignores
        // them.
        QCOMPARE(linesOf(ops.mid(0, brk)), capacity);
        QCOMPARE(ops[brk - 1], "line " + fileLine("f" + QString::number(firstRowOfPage2 - 1)));

        QStringList top = pageHeading(2);
        top << "line " + headingLine() << "empty";
        // A page that opens on a file row first repeats that row's folder, unpadded. Here that is
        // /srv/second, the last folder row before the break. A folder row that opens the page
        // needs no repeat.
        if (fileRowOpensPage)
            top << "line /srv/second" << "line " + fileLine("f" + QString::number(firstRowOfPage2));
        else
            top << "line " + folderLine("/srv/third");
        QCOMPARE(ops.mid(brk + 1, top.size()), top);
        QCOMPARE(ops.last(), QStringLiteral("end"));
        // After printing, the grid's current row is its last row.
        QCOMPARE(w->Grid->currentCellRow(), w->Grid->rows() - 1);
        QVERIFY(idle(*w.form));
    }

    // A control character in a cell prints as one "?": every grid row stays
    // one printed line, the folder repeated at a page top included.
    void controlCharactersPrintAsQuestionMarks()
    {
        testutil::Tree tree;
        Window w(tree.root());
        addFolder(*w.form, "/srv/a\nb");
        addFile(*w.form, "x\r\ny");
        addFile(*w.form, "\ttab\x7f");
        for (int row = 5; row < 60; ++row)
            addFile(*w.form, "f" + QByteArray::number(row));
        RecordingFactory factory;
        w->setPrinterFactory(&factory);
        w->Printbttn->click();

        const QStringList ops = factory.ops;
        QVERIFY(ops.contains("line " + folderLine("/srv/a?b")));
        QVERIFY(ops.contains("line " + fileLine("x??y")));
        QVERIFY(ops.contains("line " + fileLine("?tab?")));
        const qsizetype brk = ops.indexOf("new page");
        QVERIFY(brk > 0);
        // The skipped operations are the nine heading operations, then the column-heading line and
        // an empty line, which puts the repeated folder next.
        QCOMPARE(ops.mid(brk + 1 + pageHeading(2).size() + 2, 1), QStringList{"line /srv/a?b"});
        for (const QString &op : ops)
            QVERIFY2(!op.contains('\n') && !op.contains('\r') && !op.contains(QChar(0x7F)), qPrintable(op));
    }

    // The yield hook runs during the print. On its fifth call (row is 4 before the increment) it
    // clicks Cancel, so the document is abandoned instead of ended.
    void stopAbandonsDocument()
    {
        testutil::Tree tree;
        Window w(tree.root());
        for (int i = 0; i < 10; ++i)
            addFile(*w.form, "f" + QByteArray::number(i));
        RecordingFactory factory;
        w->setPrinterFactory(&factory);
        int row = 0;
        eventyield::setHook([&] {
            if (row++ == 4)
                w->Cancel->click();
        });
        w->Printbttn->click();
        // The hook is cleared so that later tests do not click Cancel.
        eventyield::clearHook();

        QCOMPARE(factory.ops.last(), QStringLiteral("abandon"));
        QVERIFY(!factory.ops.contains("end"));
        // Rows 0 to 3 were printed before the stop at row 4.
        QCOMPARE(factory.ops[factory.ops.size() - 2], "line " + fileLine("f1"));
        QVERIFY(idle(*w.form));
    }

    void failureIsReported_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("pipe"); // the PDF file is a named pipe that nothing reads
        QTest::newRow("printer fails during the rows") << false << false;
        QTest::newRow("PDF file in a missing folder") << true << false;
        QTest::newRow("PDF file that is a pipe nothing reads") << true << true;
    }
    // Trace of failAfter 16: orientation, font, nine heading ops, heading line, blank row, f0, f1
    // and f2 make 16, so the failure appears right after f2. That is 9 printed lines, under 15. In
    // the pipe case the PDF path is a FIFO created beforehand.
    void failureIsReported()
    {
        QFETCH(bool, pdf);
        QFETCH(bool, pipe);
        testutil::Tree tree;
        Window w(tree.root());
        for (int i = 0; i < 10; ++i)
            addFile(*w.form, "f" + QByteArray::number(i));
        RecordingFactory recorder;
        recorder.failAfter = 16;
        const QString path = QFile::decodeName(tree.path(pipe ? "r.pdf" : "no/such/folder/r.pdf"));
        if (pipe)
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
        PdfPrinterFactory pdfFactory(path);
        // The static_cast gives both arms of the conditional the same pointer type.
        w->setPrinterFactory(pdf ? static_cast<PrinterFactory *>(&pdfFactory) : &recorder);
        w->Printbttn->click();

        QCOMPARE(w.seam.count("Printer Error"), 1);
        const QString text = w.seam.calls.back().text;
        // The error text names the output file for a PDF and the printer's name otherwise.
        QVERIFY2(text.contains(pdf ? path : QStringLiteral("Recorder")), qPrintable(text));
        if (pdf)
            QVERIFY2(text.contains(pipe ? "nothing reads it" : "No such file or directory"), qPrintable(text));
        else
            QVERIFY(recorder.ops.last() == "abandon" && !recorder.ops.contains("end")
                    && linesOf(recorder.ops) < 15);
        // The pipe must still be a FIFO afterwards; the failed print did not replace it with a
        // regular file.
        if (pipe) {
            struct stat st {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        }
        QVERIFY(idle(*w.form));
    }

    // A real print into a PDF file, read back as text: the page count, the
    // orientation and every page's heading; no row lost at the page ends.
    void printsIntoPdf_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("pages");
        // 152 grid rows: 55 + 52 + 45 in portrait, 44 + 41 + 41 + 26 in landscape.
        QTest::newRow("portrait") << false << 3;
        QTest::newRow("landscape") << true << 4;
    }
    // Trace: grid rows 0 and 1, the folder at row 2, and files 3 to 151 make 152 rows. A later
    // page top takes 5 heading lines, the column heading, an empty line and the repeated folder, 8
    // in all. That leaves 52 rows per page in portrait and 41 in landscape.
    void printsIntoPdf()
    {
        QFETCH(bool, landscape);
        QFETCH(int, pages);
        testutil::Tree tree;
        Window w(tree.root());
        addFolder(*w.form, "/srv/reports");
        for (int i = 3; i < 152; ++i)
            addFile(*w.form, QStringLiteral("file%1.txt").arg(i, 3, 10, QLatin1Char('0')).toUtf8());
        const QString path = QFile::decodeName(tree.path("report.pdf"));
        PdfPrinterFactory factory(path);
        w->setPrinterFactory(&factory);
        w->Landscapechk->setChecked(landscape);
        w->Printbttn->click();
        QCOMPARE(w.seam.count("Printer Error"), 0);

        const QString text = pdfText(path);
        // pdftotext ends every page with a form feed, so the split leaves an empty piece at the
        // end, which is checked and removed.
        QStringList pageTexts = text.split('\f');
        QVERIFY(pageTexts.size() > 1 && pageTexts.last().trimmed().isEmpty());
        pageTexts.removeLast();
        QCOMPARE(pageTexts.size(), pages);
        for (int p = 0; p < pages; ++p) {
            // Empty lines are skipped, so indexes 0 to 3 are the title, the date, the page number
            // and the column heading.
            const QStringList lines = pageTexts[p].split('\n', Qt::SkipEmptyParts);
            QVERIFY2(lines.size() > 8, qPrintable(pageTexts[p]));
            QCOMPARE(lines[0].trimmed(), QStringLiteral("Tally's Folderlog"));
            QVERIFY(lines[1].trimmed().startsWith("Report Printed on "));
            QVERIFY2(QRegularExpression(QStringLiteral("^\\s*Page\\s+%1\\s*$").arg(p + 1)).match(lines[2]).hasMatch(),
                     qPrintable(lines[2]));
            QVERIFY(lines[3].contains("File Name"));
        }
        // The last row of page 1 and the first of page 2 are where they belong.
        const int last1 = landscape ? 43 : 54;
        QVERIFY(pageTexts[0].contains(QStringLiteral("file%1.txt").arg(last1, 3, 10, QLatin1Char('0'))));
        QVERIFY(pageTexts[1].contains(QStringLiteral("file%1.txt").arg(last1 + 1, 3, 10, QLatin1Char('0'))));
        QVERIFY(pageTexts[1].contains("/srv/reports"));
        for (int i = 3; i < 152; ++i)
            QVERIFY(text.contains(QStringLiteral("file%1.txt").arg(i, 3, 10, QLatin1Char('0'))));

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished(30000));
        // pdfinfo reports the page size as width x height; in landscape the width must be the
        // larger.
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                                                 .match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(size.hasMatch());
        QCOMPARE(size.captured(1).toDouble() > size.captured(2).toDouble(), landscape);
    }

    // With no printer installed the person is offered a PDF file instead.
    void noPrinterOffersPdf_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("named");
        QTest::newRow("no") << "No" << false;
        QTest::newRow("yes, then cancel") << "Yes" << false;
        QTest::newRow("yes, then a name") << "Yes" << true;
    }
    // The answers are queued in order: the Yes/No reply, then the file-dialog result, where
    // nullopt stands for Cancel. The name "out" is given without an extension, yet "out.pdf" must
    // be written.
    void noPrinterOffersPdf()
    {
        QFETCH(QString, answer);
        QFETCH(bool, named);
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed here");
        testutil::Tree tree;
        Window w(tree.root());
        addFile(*w.form, "only.txt");
        const QString path = QFile::decodeName(tree.path("out.pdf"));
        w.seam.messageAnswers.push_back(answer == "Yes" ? dialogs::Answer::Yes : dialogs::Answer::No);
        w.seam.fileAnswers.push_back(named ? std::optional<QString>(QFile::decodeName(tree.path("out")))
                                           : std::nullopt);
        w->Printbttn->click();

        QCOMPARE(w.seam.count("No Printer"), 1);
        const auto &offer = w.seam.calls.front();
        QVERIFY(offer.icon == dialogs::Icon::Question && offer.buttons == dialogs::Buttons::YesNo);
        // A file dialog follows only after "Yes". Its recorded text is the filter "PDF|*.pdf".
        QCOMPARE(w.seam.calls.size(), answer == "Yes" ? 2u : 1u);
        if (answer == "Yes")
            QCOMPARE(w.seam.calls[1].text, QStringLiteral("PDF|*.pdf"));
        QCOMPARE(QFile::exists(path), named);
        if (named) {
            const QString text = pdfText(path);
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Page\\s+1\\n"))) && text.contains("only.txt"),
                     qPrintable(text));
        }
        QVERIFY(idle(*w.form));
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
