// The report grid on the main window: what the view shows of the store,
// batching of appended rows, row selection, the widening rule, the item
// counter and its colours, the list overrun on a full grid, the yield's
// throttle, and the memory a large report takes.

#include "app/yield.h"
#include "support/testutil.h"
#include "ui/controls.h"
#include "ui/reportgrid.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace {

std::string_view sv(const QByteArray &b)
{
    return {b.constData(), std::size_t(b.size())};
}

// Resident set size of this process, in bytes.
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

QColor counterColour(Form1 &f)
{
    return f.Label4->palette().color(QPalette::WindowText);
}

} // namespace

class TestReportGrid : public QObject {
    Q_OBJECT
private:
    testutil::Tree tree;

private slots:
    void viewShowsHeadingsAndFolderColumnInHeaders()
    {
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        f.appendAndCount({"/data/photos"});
        f.appendAndCount({"", "a.jpg", " 1234", "1/2/2024 10:11:12"});
        f.refreshCounter();
        const ReportViewModel *m = f.Grid->viewModel();
        // Heading row: the corner carries "Folder ", the header the rest.
        QCOMPARE(m->columnCount(), 3);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("File Name"));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("File Date"));
        // View row r is grid row r + 1: the blank row, then the report rows.
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QString());
        QCOMPARE(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("/data/photos"));
        QCOMPARE(m->data(m->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("a.jpg"));
        QCOMPARE(m->data(m->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral(" 1234"));
        QCOMPARE(f.Label4->text(), QStringLiteral("2"));

        // The corner cell reads "Folder " in the heading row's text colour,
        // not greyed out like a disabled control.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *corner = f.Grid->findChild<QAbstractButton *>();
        QVERIFY(corner);
        const QImage img = corner->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                darkest = qMin(darkest, qGray(img.pixel(x, y)));
        QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));

        // Cell text through the current cell, as the outputs read it.
        f.Grid->setCurrentCell(3, 3);
        QCOMPARE(f.Grid->text(), QStringLiteral("1/2/2024 10:11:12"));
        f.Grid->setCurrentCell(0, 0);
        QCOMPARE(f.Grid->text(), QStringLiteral("Folder "));
    }

    void appendedRowsReachTheViewInBatches()
    {
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        QSignalSpy inserted(f.Grid->viewModel(), &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 1000; ++i)
            f.appendAndCount({"", "x", " 1", "d"});
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(f.Grid->viewModel()->rowCount(), 1);
        eventyield::yieldNow(); // a pass of the event loop flushes
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(f.Grid->viewModel()->rowCount(), 1001);
        QCOMPARE(f.Label4->text(), QStringLiteral("1000"));
    }

    void rowsSelectWholeAndMapToGridRows()
    {
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        for (int i = 0; i < 10; ++i) {
            const QByteArray name = "f" + QByteArray::number(i);
            f.appendAndCount({"", sv(name), " 1", "d"});
        }
        f.refreshCounter();
        ReportGrid *g = f.Grid;
        auto rowCentre = [g](qint64 gridRow) {
            return g->visualRect(g->viewModel()->index(int(gridRow - 1), 1)).center();
        };
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rowCentre(5));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(7));
        QCOMPARE(g->selStartRow(), 5);
        QCOMPARE(g->selEndRow(), 7);
        QCOMPARE(g->selectionModel()->selectedRows().size(), 3); // whole rows
        QCOMPARE(testutil::cell(f, g->selStartRow(), 1), QByteArray("f3"));

        g->selectRows(3, 4);
        QCOMPARE(g->selStartRow(), 3);
        QCOMPARE(g->selEndRow(), 4);
        g->removeRange(g->selStartRow(), g->selEndRow() - g->selStartRow() + 1);
        QCOMPARE(g->rows(), 10);
        QCOMPARE(testutil::cell(f, 3, 1), QByteArray("f3"));
        QCOMPARE(g->viewModel()->rowCount(), 9);
    }

    void widening_data()
    {
        // Steps: column, text length, factor. The Folder column starts at
        // 525 twips (recorded 7), the Size column at 500 (recorded 5).
        QTest::addColumn<int>("col");
        QTest::addColumn<QList<QPoint>>("steps"); // x: characters, y: factor
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("recorded");
        QTest::newRow("40 chars at 100 reach the cap") << 0 << QList<QPoint>{{40, 100}} << 4000 << 40;
        QTest::newRow("41 chars at 100 pass the cap") << 0 << QList<QPoint>{{41, 100}} << 525 << 7;
        QTest::newRow("47 chars at 85") << 0 << QList<QPoint>{{47, 85}} << 3995 << 47;
        QTest::newRow("48 chars at 85 pass the cap") << 0 << QList<QPoint>{{48, 85}} << 525 << 7;
        QTest::newRow("47 at 85, then 40 at 100: length drops")
            << 0 << QList<QPoint>{{47, 85}, {40, 100}} << 4000 << 40;
        QTest::newRow("never narrower") << 0 << QList<QPoint>{{30, 100}, {10, 100}} << 3000 << 30;
        QTest::newRow("size text of 5 fits the start width") << 2 << QList<QPoint>{{5, 100}} << 500 << 5;
        QTest::newRow("size text of 6 widens") << 2 << QList<QPoint>{{6, 100}} << 600 << 6;
        QTest::newRow("no cap on the name column") << 1 << QList<QPoint>{{120, 100}} << 12000 << 120;
    }
    void widening()
    {
        QFETCH(int, col);
        QFETCH(QList<QPoint>, steps);
        QFETCH(int, width);
        QFETCH(int, recorded);
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        for (const QPoint &s : steps)
            f.widen(col, std::string(std::size_t(s.x()), 'a'), s.y());
        QCOMPARE(f.Grid->colWidth(col), width);
        QCOMPARE(f.CLENTH[col]->text(), QString::number(recorded));
        QCOMPARE(f.recordedLength(col), recorded);
    }

    void wideningCountsCharactersNotBytes()
    {
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        // 40 characters, 80 bytes: within the Folder column's cap.
        QByteArray path;
        for (int i = 0; i < 40; ++i)
            path += "\xc3\xa9";
        f.widen(0, sv(path), 100);
        QCOMPARE(f.Grid->colWidth(0), 4000);
        QCOMPARE(f.recordedLength(0), 40);
        QCOMPARE(f.Grid->verticalHeader()->width(), 267); // 4000 twips
    }

    void counterColours()
    {
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        const QColor normal = counterColour(f);
        auto fillTo = [&f](qint64 gridRows) {
            while (f.Grid->rows() < gridRows)
                f.appendAndCount({"", "n", " 1", "d"});
            f.refreshCounter();
        };
        fillTo(15000);
        QCOMPARE(f.Label4->text(), QStringLiteral("14998"));
        QCOMPARE(counterColour(f), normal);
        fillTo(15001);
        QCOMPARE(counterColour(f), QColor(255, 255, 0));
        fillTo(16000);
        QCOMPARE(counterColour(f), QColor(255, 255, 0));
        fillTo(16001);
        QCOMPARE(f.Label4->text(), QStringLiteral("15999"));
        QCOMPARE(counterColour(f), QColor(255, 0, 0));
        // Emptying the report leaves the colour as it is.
        f.Grid->removeRange(2, f.Grid->rows() - 2);
        f.appendAndCount({"/x"});
        f.refreshCounter();
        QCOMPARE(f.Label4->text(), QStringLiteral("1"));
        QCOMPARE(counterColour(f), QColor(255, 0, 0));
    }

    void listOverrunOnAFullGrid()
    {
        testutil::Window w(tree.root(), 6); // heading, blank and four rows
        Form1 &f = *w.form;
        f.show();
        const int appended = testutil::runScanLike(f, 100, [&](int i) {
            if (i == 4) {
                // The lamps are lit while the scan still runs.
                QVERIFY(f.Shape1->isVisible());
            }
        });
        QCOMPARE(appended, 4);
        QCOMPARE(f.Grid->rows(), 6);
        QCOMPARE(f.Label4->text(), QStringLiteral("4"));
        QCOMPARE(w.seam.count(QStringLiteral("List Overrun")), 1);
        const auto &call = w.seam.calls.back();
        QCOMPARE(call.icon, dialogs::Icon::Critical);
        QCOMPARE(call.buttons, dialogs::Buttons::Ok);
        QCOMPARE(call.text, QStringLiteral("You have exceeded the capacity of this program. Please redefine the "
                                           "program parameters and retry!!"));
        QCOMPARE(f.stopflag, qint16(1));

        // The overrun steps themselves, seen before the scan leaves
        // processing mode.
        f.startprocessing();
        f.stopflag = 0;
        QCOMPARE(f.appendAndCount({"/more"}), 30009);
        f.listOverrun();
        QCOMPARE(f.Label3->text(), QStringLiteral("Stopping Active Processes!"));
        QVERIFY(!f.Shape1->isVisible() && !f.Shape2->isVisible());
        QVERIFY(f.Cancel->isVisible());
        QCOMPARE(f.stopflag, qint16(1));
        f.stopprocessing();
        QCOMPARE(f.Grid->rows(), 6);
    }

    void yieldProcessesEventsOnlyAfterItsInterval()
    {
        testutil::Window w(tree.root());
        int hookCalls = 0;
        eventyield::setHook([&] { ++hookCalls; });
        eventyield::setIntervalMs(3'600'000);
        eventyield::yieldNow();
        const long long before = eventyield::passes();
        for (int i = 0; i < 100'000; ++i)
            eventyield::yieldToEvents();
        const long long passes = eventyield::passes() - before;
        eventyield::setIntervalMs(15);
        eventyield::clearHook();
        QCOMPARE(passes, 0);
        QCOMPARE(hookCalls, 100'000);
        // With the interval at zero every call is a pass.
        eventyield::setIntervalMs(0);
        const long long start = eventyield::passes();
        for (int i = 0; i < 10; ++i)
            eventyield::yieldToEvents();
        eventyield::setIntervalMs(15);
        QCOMPARE(eventyield::passes() - start, 10);
    }

    void millionFileRowsStayUnder200BytesEach()
    {
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCoreApplication::processEvents();
        const qint64 before = residentBytes();
        constexpr int kRows = 1'000'000;
        char name[40], size[16];
        for (int i = 0; i < kRows; ++i) {
            // About 25, 8 and 19 characters, as a typical file row.
            const int n = std::snprintf(name, sizeof name, "document_%07d_draft.txt", i);
            const int s = std::snprintf(size, sizeof size, " %lld", 1'000'000 + (qint64(i) * 7919) % 8'999'999);
            QCOMPARE(f.appendAndCount({"", std::string_view(name, std::size_t(n)), std::string_view(size, std::size_t(s)),
                                       "12/13/2026 13:45:12"}),
                     0);
            if (i % 4096 == 0)
                eventyield::yieldToEvents();
        }
        f.refreshCounter();
        f.Grid->scrollToBottom();
        f.Grid->repaintNow();
        QCoreApplication::processEvents();
        const qint64 after = residentBytes();
        QCOMPARE(f.Grid->viewModel()->rowCount(), kRows + 1);
        QCOMPARE(f.Label4->text(), QString::number(kRows));
        const double perRow = double(after - before) / kRows;
        qInfo("resident growth for %d file rows: %lld bytes, %.1f bytes per row (store %.1f)", kRows,
              after - before, perRow, double(f.Grid->store().memoryBytes()) / kRows);
        QVERIFY2(perRow < 200, qPrintable(QString::number(perRow)));
    }
};

QTEST_MAIN(TestReportGrid)
#include "tst_reportgrid.moc"
