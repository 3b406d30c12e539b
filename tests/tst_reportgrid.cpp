// The report grid on the main window: what the view shows of the store,
// batching of appended rows, row selection, the widening rule, the item
// counter and its colours, the list overrun on a full grid, the yield's
// throttle, and the memory a large report takes. Then the grid as a person
// reads it: every pixel of every column scrolled into view, the whole text
// of a cut-off cell on hover, column borders dragged without changing the
// report's files, and rows selected and highlighted on the Folder column.

#include "app/yield.h"
#include "support/testutil.h"
#include "ui/controls.h"
#include "ui/reportgrid.h"

#include "navigation/filelist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitArray>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolTip>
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

// A file name of 60 characters, a 10-digit size and a folder path of 40.
const QByteArray kLongName = "a_file_name_of_sixty_characters_that_is_cut_off_in_grids.txt";
constexpr qint64 kLongSize = 1'234'567'890;

// Makes, below the tree's root, a folder whose path has exactly 40
// characters, with the long file and `more` short ones in it.
QByteArray folderOf40(testutil::Tree &tree, int more = 0)
{
    const QByteArray root = tree.root();
    const QByteArray rel = QByteArray(40 - int(root.size()) - 1, 'd');
    tree.mkdir(rel);
    tree.file(rel + '/' + kLongName, kLongSize, 1'700'000'000);
    for (int i = 0; i < more; ++i)
        tree.file(rel + "/f" + QByteArray::number(100 + i) + ".txt", 10, 1'700'000'000);
    return tree.path(rel);
}

// The main window shown, active, on a folder.
std::unique_ptr<testutil::Window> openShown(const QByteArray &folder)
{
    auto w = std::make_unique<testutil::Window>(folder);
    (*w)->show();
    QApplication::setActiveWindow(w->form.get());
    if (!QTest::qWaitForWindowActive(w->form.get()))
        qWarning("window not active");
    return w;
}

// A press, a move and a release of the left button, as a drag by hand.
void drag(QWidget *widget, const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
    QTest::mouseMove(widget, (from + to) / 2);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
}

// The darkest grey level in a column of pixels of an image, between two rows.
int darkestIn(const QImage &img, int x, int top, int bottom)
{
    int darkest = 255;
    for (int y = qMax(0, top); y <= qMin(img.height() - 1, bottom); ++y)
        darkest = qMin(darkest, qGray(img.pixel(x, y)));
    return darkest;
}

// Saved and exported report, the save's creation line left out.
QByteArray savedFiles(Form1 &f, testutil::Window &w, const QString &dir)
{
    static int n = 0;
    const QString txt = dir + QStringLiteral("/r%1.txt").arg(++n);
    const QString exp = dir + QStringLiteral("/r%1.exp").arg(n);
    w.seam.fileAnswers = {txt, exp};
    f.savebttn->click();
    f.exportbttn->click();
    QFile a(txt), b(exp);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return "<missing>";
    QList<QByteArray> lines = a.readAll().split('\n');
    if (lines.size() > 1)
        lines.removeAt(1); // "Report Created on ..."
    return lines.join('\n') + "\n--\n" + b.readAll();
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

    void everyPixelOfEveryColumnScrollsIntoView()
    {
        testutil::Tree t;
        auto w = openShown(folderOf40(t, 40));
        Form1 &f = *w->form;
        f.addbttn->click();
        ReportGrid *g = f.Grid;
        QCOMPARE(g->colWidth(0), 4000);
        QCOMPARE(g->verticalHeader()->width(), 267);
        QCOMPARE(g->colWidth(1), 6000);
        QCOMPARE(g->colWidth(2), 1100);
        QVERIFY(g->colWidth(3) >= 1700);
        QCoreApplication::processEvents();

        QScrollBar *across = g->horizontalScrollBar();
        const int view = g->viewport()->width();
        const int length = g->horizontalHeader()->length();
        QVERIFY2(length > 3 * view, qPrintable(QStringLiteral("%1 %2").arg(length).arg(view)));
        // The scroll range ends where the last column ends.
        QCOMPARE(across->minimum(), 0);
        QCOMPARE(across->maximum(), length - view);
        // Every pixel column of every column is in view at some position.
        QBitArray seen(length);
        for (int v = across->minimum(); v <= across->maximum(); ++v) {
            across->setValue(v);
            for (int c = 0; c < 3; ++c) {
                const int left = g->columnViewportPosition(c);
                const int start = g->horizontalHeader()->sectionPosition(c);
                for (int x = qMax(0, left); x < qMin(view, left + g->columnWidth(c)); ++x)
                    seen.setBit(start + x - left);
            }
        }
        QCOMPARE(seen.count(true), length);

        // At the right end the File Date column's last pixel column is the
        // view's last, and the end of the date text is drawn in view.
        across->setValue(across->maximum());
        QCOMPARE(g->columnViewportPosition(2) + g->columnWidth(2), view);
        const QModelIndex date = g->viewModel()->index(2, 2); // the long file's row
        QCOMPARE(date.data().toString().size(), g->colWidth(3) / 100);
        const QRect cell = g->visualRect(date);
        QStyleOptionViewItem option;
        option.initFrom(g);
        option.font = g->font();
        option.fontMetrics = g->fontMetrics();
        option.widget = g;
        const int textEnd = cell.left() + g->itemDelegateForIndex(date)->sizeHint(option, date).width();
        QVERIFY(textEnd <= view);
        const QImage shown = g->viewport()->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        int lastInk = -1;
        for (int x = 0; x < view; ++x)
            if (darkestIn(shown, int(x * ratio), int(cell.top() * ratio), int(cell.bottom() * ratio)) < 100)
                lastInk = x;
        QVERIFY2(lastInk >= textEnd - 8 && lastInk < textEnd, qPrintable(QStringLiteral("%1 %2").arg(lastInk).arg(textEnd)));

        // Rows scroll by pixel too, down to where the last row ends.
        QCOMPARE(g->verticalScrollBar()->maximum(), g->verticalHeader()->length() - g->viewport()->height());
    }

    void cutOffTextShowsOnHover_data()
    {
        QTest::addColumn<QString>("where"); // "cell", "folder" (Folder column) or "file list"
        QTest::addColumn<int>("row");       // grid row, or file list row
        QTest::addColumn<int>("col");       // grid column
        QTest::addColumn<QString>("tip");   // empty: no tip
        const QString longName = QString::fromLatin1(kLongName);
        const QString longPath = QStringLiteral("/a/folder/path/of/far/more/than/forty/characters/which/the/folder/column/cuts/off/at/the/end");
        const QString markup = QStringLiteral("<b>not bold</b> and  two blanks, long enough to be cut.txt");
        QTest::newRow("file name cell") << "cell" << 3 << 1 << longName;
        QTest::newRow("name that looks like markup") << "cell" << 5 << 1 << markup;
        QTest::newRow("short name shown in full") << "cell" << 4 << 1 << QString();
        QTest::newRow("blank row") << "cell" << 1 << 1 << QString();
        QTest::newRow("folder path in the Folder column") << "folder" << 6 << 0 << longPath;
        QTest::newRow("folder path shown in full") << "folder" << 2 << 0 << QString();
        QTest::newRow("file list row") << "file list" << 0 << 0 << longName;
        QTest::newRow("file list row shown in full") << "file list" << 1 << 0 << QString();
    }
    void cutOffTextShowsOnHover()
    {
        QFETCH(QString, where);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, tip);
        testutil::Tree t;
        const QByteArray folder = folderOf40(t, 1); // the long file, f100.txt
        auto w = openShown(folder);
        Form1 &f = *w->form;
        f.addbttn->click(); // rows 2 (folder), 3 (long name), 4 (f100.txt)
        const QByteArray markup = "<b>not bold</b> and  two blanks, long enough to be cut.txt";
        f.appendAndCount({"", std::string_view(markup.constData(), std::size_t(markup.size())), " 1", "d"});
        f.appendAndCount({"/a/folder/path/of/far/more/than/forty/characters/which/the/folder/column/cuts/off/at/the/end"});
        f.refreshCounter();
        QCoreApplication::processEvents();

        ReportGrid *g = f.Grid;
        QWidget *target = nullptr;
        QString shown; // the text as the cell displays it
        QPoint at;
        if (where == QLatin1String("cell")) {
            const QModelIndex index = g->viewModel()->index(row - 1, col - 1);
            target = g->viewport();
            at = g->visualRect(index).topLeft() + QPoint(4, 4);
            shown = index.data(Qt::DisplayRole).toString();
        } else if (where == QLatin1String("folder")) {
            target = g->verticalHeader()->viewport();
            at = QPoint(4, g->verticalHeader()->sectionViewportPosition(row - 1) + 4);
            shown = g->viewModel()->headerData(row - 1, Qt::Vertical).toString();
        } else {
            QCOMPARE(f.File1->listCount(), 2);
            const QModelIndex index = f.File1->model()->index(row, 0);
            target = f.File1->viewport();
            at = f.File1->visualRect(index).topLeft() + QPoint(4, 4);
            shown = index.data(Qt::DisplayRole).toString();
        }
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QTest::mouseMove(f.Label1, QPoint(2, 2));
        QTest::mouseMove(target, at);
        if (tip.isEmpty()) {
            QTest::qWait(1500);
            QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
        // The whole text, as the cell displays it, read as plain text.
        QCOMPARE(shown, tip);
        QString text = QToolTip::text();
        if (Qt::mightBeRichText(text)) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
        QCOMPARE(text, tip);
        QToolTip::hideText();
    }

    void draggedBordersChangeOnlyTheWindow()
    {
        testutil::Tree t;
        auto w = openShown(folderOf40(t, 3));
        Form1 &f = *w->form;
        f.addbttn->click();
        QCoreApplication::processEvents();
        ReportGrid *g = f.Grid;
        const QString dir = QFile::decodeName(t.root());
        const QByteArray before = savedFiles(f, *w, dir);
        QVERIFY(before.contains(kLongName));
        int widths[4], lengths[4];
        for (int c = 0; c < 4; ++c) {
            widths[c] = g->colWidth(c);
            lengths[c] = f.recordedLength(c);
        }

        // The File Name column's border on the heading row, 60 pixels right.
        QHeaderView *headings = g->horizontalHeader();
        const int nameWidth = headings->sectionSize(0);
        const int border = headings->sectionViewportPosition(0) + nameWidth - 1;
        const int mid = headings->height() / 2;
        drag(headings->viewport(), QPoint(border, mid), QPoint(border + 60, mid));
        QCOMPARE(headings->sectionSize(0), nameWidth + 60);
        QCOMPARE(g->shownWidth(1), nameWidth + 60);
        // The Size column's, 20 pixels left.
        const int sizeWidth = headings->sectionSize(1);
        const int sizeBorder = headings->sectionViewportPosition(1) + sizeWidth - 1;
        headings->setOffset(0);
        drag(headings->viewport(), QPoint(sizeBorder, mid), QPoint(sizeBorder - 20, mid));
        QCOMPARE(headings->sectionSize(1), sizeWidth - 20);
        // The Folder column's, on the corner beside "Folder ", 100 left.
        auto *corner = g->findChild<QAbstractButton *>();
        QVERIFY(corner);
        const int folderWidth = g->verticalHeader()->width();
        QCOMPARE(folderWidth, 267);
        drag(corner, QPoint(corner->width() - 2, mid), QPoint(corner->width() - 102, mid));
        QCOMPARE(g->verticalHeader()->width(), folderWidth - 100);
        QCOMPARE(corner->width(), folderWidth - 100);
        // And on the Folder column itself, 30 right.
        QWidget *folderColumn = g->verticalHeader()->viewport();
        const int edge = folderColumn->width() - 1;
        drag(folderColumn, QPoint(edge, 5), QPoint(edge + 30, 5));
        QCOMPARE(g->verticalHeader()->width(), folderWidth - 70);
        QCOMPARE(g->selectionModel()->selection().size(), 0); // the drag selected nothing

        // The report, its widths and recorded lengths are as they were, and
        // so are the files written from it.
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(g->colWidth(c), widths[c]);
            QCOMPARE(f.recordedLength(c), lengths[c]);
        }
        QCOMPARE(savedFiles(f, *w, dir), before);

        // The widening rule still sets widths: a column the user made wider
        // than the rule's new width stays so, and one the rule needs wider
        // than the user left it shows the rule's width.
        f.widen(1, std::string(61, 'n'), 100);
        QCOMPARE(g->colWidth(1), 6100);
        QCOMPARE(g->shownWidth(1), nameWidth + 60);
        f.widen(1, std::string(70, 'n'), 100);
        QCOMPARE(g->colWidth(1), 7000);
        QCOMPARE(g->shownWidth(1), 467);
        f.widen(2, std::string(12, '1'), 100);
        QCOMPARE(g->shownWidth(2), 80);
        QCOMPARE(f.recordedLength(2), 12);
    }

    void folderColumnSelectsAndHighlightsRows()
    {
        testutil::Tree t;
        auto w = openShown(t.root());
        Form1 &f = *w->form;
        for (int i = 2; i < 14; ++i) {
            const QByteArray name = "r" + QByteArray::number(i);
            f.appendAndCount({sv(name), "", "", ""});
        }
        f.refreshCounter();
        QCoreApplication::processEvents();
        ReportGrid *g = f.Grid;
        QWidget *folders = g->verticalHeader()->viewport();
        auto rowAt = [g](qint64 gridRow) {
            return QPoint(8, g->verticalHeader()->sectionViewportPosition(int(gridRow - 1))
                                 + g->verticalHeader()->sectionSize(int(gridRow - 1)) / 2);
        };
        auto selected = [g] {
            QList<qint64> rows;
            for (const QModelIndex &i : g->selectionModel()->selectedRows())
                rows << i.row() + 1;
            std::sort(rows.begin(), rows.end());
            return rows;
        };

        // Click, then shift-click, on the Folder column.
        QTest::mouseClick(folders, Qt::LeftButton, {}, rowAt(3));
        QTest::mouseClick(folders, Qt::LeftButton, Qt::ShiftModifier, rowAt(6));
        QCOMPARE(selected(), (QList<qint64>{3, 4, 5, 6}));
        QCOMPARE(g->selStartRow(), 3);
        QCOMPARE(g->selEndRow(), 6);
        QVERIFY(g->hasFocus());

        // Highlighted across the row, the Folder column included.
        QCoreApplication::processEvents();
        const QImage header = folders->grab().toImage();
        const QImage cells = g->viewport()->grab().toImage();
        const qreal ratio = header.devicePixelRatio();
        auto headerPixel = [&](qint64 gridRow) {
            return QColor(header.pixel(int((folders->width() - 4) * ratio), int(rowAt(gridRow).y() * ratio)));
        };
        auto cellPixel = [&](qint64 gridRow) {
            const int x = g->columnViewportPosition(2) + g->columnWidth(2) - 4; // in the File Date cell
            return QColor(cells.pixel(int(x * ratio), int(rowAt(gridRow).y() * ratio)));
        };
        const QColor highlight = cellPixel(4);
        QVERIFY(highlight != cellPixel(8));
        for (qint64 r : {3, 4, 6})
            QCOMPARE(headerPixel(r), highlight);
        for (qint64 r : {2, 7, 8})
            QVERIFY2(headerPixel(r) != highlight, qPrintable(QString::number(r)));

        // A drag down the Folder column selects the rows it passes.
        drag(folders, rowAt(8), rowAt(10));
        QCOMPARE(selected(), (QList<qint64>{8, 9, 10}));
        QCOMPARE(g->selStartRow(), 8);
        QCOMPARE(g->selEndRow(), 10);

        // A click on a cell, then a shift-click on the Folder column.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->viewModel()->index(11, 0)).center()); // row 12
        QTest::mouseClick(folders, Qt::LeftButton, Qt::ShiftModifier, rowAt(5));
        QCOMPARE(selected(), (QList<qint64>{5, 6, 7, 8, 9, 10, 11, 12}));
        QCOMPARE(g->selStartRow(), 5);
        QCOMPARE(g->selEndRow(), 12);

        // "Remove Rows" takes exactly those.
        f.remove->click();
        QCOMPARE(g->rows(), 6);
        QCOMPARE(testutil::cell(f, 5, 0), QByteArray("r13"));
        QCOMPARE(selected(), QList<qint64>{5});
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
