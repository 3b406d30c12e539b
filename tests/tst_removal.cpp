// "Remove Rows" and "New Report": which rows go, the blank row kept, the
// counter text, and what both leave alone.

#include "support/testutil.h"

#include "ui/reportgrid.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using testutil::cell;

namespace {

// Fills the report with rows named r2, r3, ... (their grid row numbers).
void fill(Form1 &form, int reportRows)
{
    for (int i = 0; i < reportRows; ++i) {
        const QByteArray name = 'r' + QByteArray::number(i + 2);
        QCOMPARE(form.appendAndCount({std::string_view(name.constData(), std::size_t(name.size()))}), 0);
    }
    form.refreshCounter();
}

QStringList names(Form1 &form)
{
    QStringList out;
    for (qint64 r = 2; r < form.Grid->rows(); ++r)
        out << QString::fromUtf8(cell(form, r, 0));
    return out;
}

// The grid rows that show highlighted, in order.
QList<qint64> highlighted(Form1 &form)
{
    QList<qint64> out;
    const QItemSelection selection = form.Grid->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection)
        for (int viewRow = range.top(); viewRow <= range.bottom(); ++viewRow)
            out << viewRow + 1;
    std::sort(out.begin(), out.end());
    return out;
}

// A click on a grid row's File Name cell, as a person makes it.
void clickRow(Form1 &form, qint64 gridRow, Qt::KeyboardModifiers modifiers = {})
{
    ReportGrid *g = form.Grid;
    const QModelIndex index = g->viewModel()->index(int(gridRow - 1), 0);
    g->scrollTo(index);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, modifiers, g->visualRect(index).center());
}

} // namespace

class TestRemoval : public QObject {
    Q_OBJECT
private slots:
    void removeRows_data()
    {
        QTest::addColumn<int>("reportRows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("rows 5 to 7") << 8 << 5 << 7 << QStringList{"r2", "r3", "r4", "r8", "r9"};
        QTest::newRow("from the blank row") << 8 << 1 << 4 << QStringList{"r5", "r6", "r7", "r8", "r9"};
        QTest::newRow("only the blank row")
            << 3 << 1 << 1 << QStringList{"r2", "r3", "r4"};
        QTest::newRow("last row") << 3 << 4 << 4 << QStringList{"r2", "r3"};
        QTest::newRow("all rows") << 3 << 2 << 4 << QStringList{};
        QTest::newRow("empty report") << 0 << 1 << 1 << QStringList{};
    }
    void removeRows()
    {
        QFETCH(int, reportRows);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, left);
        testutil::Tree t;
        testutil::Window w(t.root());
        fill(*w.form, reportRows);
        const int width = w->Grid->colWidth(0);
        w->Grid->selectRows(first, last);
        w->remove->click();
        QCOMPARE(names(*w.form), left);
        QCOMPARE(w->Label4->text(), QString::number(left.size()));
        QCOMPARE(cell(*w.form, 0, 0), QByteArray("Folder "));
        QCOMPARE(cell(*w.form, 1, 0), QByteArray());
        QCOMPARE(w->Grid->colWidth(0), width);
        QVERIFY(w.seam.calls.empty());
    }

    // Pressing "Remove Rows" again and again, without touching the grid:
    // each press takes away exactly the rows that show highlighted, and the
    // selection rows the command reads are those rows. After a removal the
    // selection's first row keeps its index (the row that moved up into it,
    // or the last row when the removed rows were the last).
    void removeAgainTakesWhatShowsHighlighted_data()
    {
        QTest::addColumn<int>("reportRows");
        QTest::addColumn<int>("click");      // grid row clicked
        QTest::addColumn<int>("shiftClick"); // grid row shift-clicked, 0: none
        QTest::addColumn<QList<QStringList>>("after"); // the rows left after each press
        const QStringList ten{"r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11"};
        auto without = [&](std::initializer_list<const char *> gone) {
            QStringList left = ten;
            for (const char *g : gone)
                left.removeAll(QString::fromLatin1(g));
            return left;
        };
        QTest::newRow("rows 5 to 7 of 10")
            << 10 << 5 << 7
            << QList<QStringList>{without({"r5", "r6", "r7"}), without({"r5", "r6", "r7", "r8"}),
                                  without({"r5", "r6", "r7", "r8", "r9"})};
        QTest::newRow("the last two rows")
            << 10 << 10 << 11
            << QList<QStringList>{without({"r10", "r11"}), without({"r9", "r10", "r11"})};
        QTest::newRow("one row in the middle")
            << 10 << 6 << 0 << QList<QStringList>{without({"r6"}), without({"r6", "r7"})};
        QTest::newRow("every row") << 10 << 2 << 11 << QList<QStringList>{{}, {}};
        QTest::newRow("from the blank row")
            << 10 << 1 << 3 << QList<QStringList>{without({"r2", "r3"}), without({"r2", "r3", "r4"})};
        QTest::newRow("only the blank row") << 3 << 1 << 0
                                            << QList<QStringList>{{"r2", "r3", "r4"}, {"r2", "r3", "r4"}};
        QTest::newRow("empty report") << 0 << 1 << 0 << QList<QStringList>{{}, {}};
    }
    void removeAgainTakesWhatShowsHighlighted()
    {
        QFETCH(int, reportRows);
        QFETCH(int, click);
        QFETCH(int, shiftClick);
        QFETCH(QList<QStringList>, after);
        testutil::Tree t;
        testutil::Window w(t.root());
        Form1 &f = *w.form;
        fill(f, reportRows);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        clickRow(f, click);
        if (shiftClick)
            clickRow(f, shiftClick, Qt::ShiftModifier);
        for (int press = 0; press < after.size(); ++press) {
            const QStringList before = names(f);
            const QList<qint64> shown = highlighted(f);
            // The selection rows the command reads are the highlighted ones.
            if (!shown.isEmpty()) {
                QCOMPARE(f.Grid->selStartRow(), shown.first());
                QCOMPARE(f.Grid->selEndRow(), shown.last());
            }
            QStringList shownNames; // the blank row is never removed
            for (qint64 row : shown)
                if (row >= 2)
                    shownNames << QString::fromUtf8(cell(f, row, 0));
            f.remove->click();
            QStringList gone = before;
            for (const QString &n : names(f))
                gone.removeOne(n);
            QCOMPARE(gone, shownNames);
            QCOMPARE(names(f), after[press]);
            QCOMPARE(f.Label4->text(), QString::number(after[press].size()));
        }
    }

    void newReportEmptiesAndKeepsTheRest()
    {
        testutil::Tree t;
        testutil::Window w(t.root());
        fill(*w.form, 3);
        w->widen(1, "a rather long file name.txt", 100);
        const int widths[4] = {w->Grid->colWidth(0), w->Grid->colWidth(1), w->Grid->colWidth(2),
                               w->Grid->colWidth(3)};
        QPalette pal = w->Label4->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 255, 0));
        w->Label4->setPalette(pal);

        w->Newbttn->click();
        QCOMPARE(w->Grid->rows(), 2);
        QCOMPARE(w->Label4->text(), QStringLiteral("0"));
        QCOMPARE(w->Label4->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        for (int c = 0; c < 4; ++c)
            QCOMPARE(w->Grid->colWidth(c), widths[c]);
        QCOMPARE(w->recordedLength(1), 27);
        QCOMPARE(cell(*w.form, 0, 2), QByteArray("Size "));
        QVERIFY(w.seam.calls.empty());

        // The next row appended is row 2 again.
        fill(*w.form, 1);
        QCOMPARE(names(*w.form), QStringList{"r2"});
        QCOMPARE(w->Label4->text(), QStringLiteral("1"));
    }

    void newReportOnEmptyReportTouchesNothing()
    {
        testutil::Tree t;
        testutil::Window w(t.root());
        // A text no refresh would write shows that it is not rewritten.
        w->Label4->setText(QStringLiteral("untouched"));
        w->Newbttn->click();
        QCOMPARE(w->Grid->rows(), 2);
        QCOMPARE(w->Label4->text(), QStringLiteral("untouched"));
    }
};

QTEST_MAIN(TestRemoval)
#include "tst_removal.moc"
