// Size and date texts of the report: the date is the locale's short date, a
// blank and the time of day with seconds, never a time-zone name.

#include "report/texts.h"

#include <QDateTime>
#include <QLocale>
#include <QtTest>

namespace {
// The same text by the toolkit's own, slower, conversion.
QByteArray qtDateText(const QDateTime &dt)
{
    const QLocale loc = QLocale::system();
    QString time = loc.timeFormat(QLocale::LongFormat);
    time.remove(QLatin1Char('t'));
    return (loc.toString(dt.date(), loc.dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ')
            + loc.toString(dt.time(), time.trimmed()))
        .toUtf8();
}
} // namespace

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << qint64(0) << QByteArray(" 0");
        QTest::newRow("four digits") << qint64(1234) << QByteArray(" 1234");
        QTest::newRow("large") << qint64(9'876'543'210'123) << QByteArray(" 9876543210123");
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QByteArray, text);
        QCOMPARE(texts::sizeText(bytes), text);
    }

    void dateText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("epoch") << qint64(0);
        QTest::newRow("before the epoch") << qint64(-34'560'000);
        QTest::newRow("leap day 2000, morning") << qint64(951'800'000);
        QTest::newRow("2001, small hours") << qint64(1'000'000'000);
        QTest::newRow("noon") << qint64(1'500'033'600);
        QTest::newRow("evening, one-digit day and month") << qint64(1'704'571'199);
        QTest::newRow("same day again") << qint64(1'704'571'198);
        QTest::newRow("2038 and beyond") << qint64(2'200'000'000);
    }
    void dateText()
    {
        QFETCH(qint64, seconds);
        const QByteArray text = texts::dateText(seconds);
        QCOMPARE(text, qtDateText(QDateTime::fromSecsSinceEpoch(seconds)));
        QVERIFY(!text.contains("UTC") && !text.contains("GMT"));
    }

    void nowTextHasTheSameForm()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const QString now = texts::nowText();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(now == QString::fromUtf8(qtDateText(before)) || now == QString::fromUtf8(qtDateText(after)));
    }

    void charCountCountsCharacters()
    {
        QCOMPARE(texts::charCount(QByteArray("abc")), 3);
        QCOMPARE(texts::charCount(QByteArray("\xc3\xa4\xe2\x82\xac")), 2); // two characters, five bytes
        QCOMPARE(texts::charCount(QByteArray("a\xff")), 2);
        // Each byte outside a well-formed sequence shows as one mark.
        QCOMPARE(texts::charCount(QByteArray("\x80\x80z")), 3);
        QCOMPARE(texts::charCount(QByteArray("\xe2\x82")), 2); // cut-off sequence
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
