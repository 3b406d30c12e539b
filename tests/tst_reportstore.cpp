// The report store: compact rows, the tab-separated append form, capacity
// and removal.

#include "report/reportstore.h"

#include <QtTest>

// Each slot builds its own ReportStore, so no rows carry over from one test to the next.
class TestReportStore : public QObject {
    Q_OBJECT
private slots:
    void startsWithHeadingAndBlankRows()
    {
        ReportStore s;
        // A new store already holds two rows: row 0 for the headings and one blank row. Appended
        // rows therefore start at grid row 2.
        QCOMPARE(s.rowCount(), 2);
        QCOMPARE(s.cellBytes(1, 0), QByteArray());
    }

    void tabbedAppendFillsCellsInOrder_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("cells");
        // Text without tabs fills only the first cell. A leading tab leaves the first cell empty.
        // Cells past the last tab come back as empty byte arrays.
        QTest::newRow("folder row") << QByteArray("/a/b") << QList<QByteArray>{"/a/b", "", "", ""};
        QTest::newRow("file row") << QByteArray("\tx.txt\t 12\t1/2/03 4:05:06")
                                  << QList<QByteArray>{"", "x.txt", " 12", "1/2/03 4:05:06"};
        QTest::newRow("sized folder row") << QByteArray("/a\t \t 200") << QList<QByteArray>{"/a", " ", " 200", ""};
    }
    void tabbedAppendFillsCellsInOrder()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, cells);
        ReportStore s;
        // appendTabbed returns 0 when the row was added.
        QCOMPARE(s.appendTabbed(std::string_view(text.constData(), std::size_t(text.size()))), 0);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(s.cellBytes(2, c), cells[c]);
    }

    void fullStoreRefusesWithCapacityError()
    {
        // The capacity of 4 counts the two starting rows, so only two appends fit. The third
        // returns kCapacityError and the row count stays at 4.
        ReportStore s(4);
        QCOMPARE(s.appendRow({"a"}), 0);
        QCOMPARE(s.appendRow({"b"}), 0);
        QCOMPARE(s.appendRow({"c"}), ReportStore::kCapacityError);
        QCOMPARE(s.rowCount(), 4);
    }

    void removeRowsKeepsOrderAndCellsIntact()
    {
        ReportStore s;
        for (int i = 0; i < 10; ++i) {
            const QByteArray n = QByteArray::number(i);
            s.appendRow({"", std::string_view(n.constData(), std::size_t(n.size())), " 1", "d"});
        }
        // Before removal, grid rows 2..11 hold 0..9. After it, row 4 still holds 2, row 5 now
        // holds 6, and the count drops from 12 to 9.
        s.removeRows(5, 3); // grid rows 5..7 hold 3, 4, 5
        QCOMPARE(s.rowCount(), 9);
        QCOMPARE(s.cellBytes(5, 1), QByteArray("6"));
        QCOMPARE(s.cellBytes(4, 1), QByteArray("2"));
        s.setCell(0, 0, "Folder ");
        // Removing every row past the first two must leave the heading row and its edited cell
        // untouched.
        s.removeRows(2, s.rowCount() - 2);
        QCOMPARE(s.rowCount(), 2);
        QCOMPARE(s.cellBytes(0, 0), QByteArray("Folder "));
    }

    void rawBytesSurviveAndDecodeWithReplacement()
    {
        ReportStore s;
        const char bad[] = {'a', char(0xff), 'b'};
        s.appendRow({"", std::string_view(bad, 3)});
        // cellBytes hands back the stored bytes unchanged. cellText decodes them as UTF-8, turning
        // the invalid 0xff into U+FFFD.
        QCOMPARE(s.cellBytes(2, 1), QByteArray(bad, 3));
        QCOMPARE(s.cellText(2, 1), QStringLiteral("a\uFFFDb"));
    }
};

// The store needs no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(TestReportStore)
#include "tst_reportstore.moc"
