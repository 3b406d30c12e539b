// "Remove Rows" and "New Report": which rows go, the blank row kept, the
// counter text, and what both leave alone.

#include "support/testutil.h"

#include "ui/reportgrid.h"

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
