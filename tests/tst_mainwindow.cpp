// The main window and the About window as the user meets them: layout and
// initial state, captions that show in full, the tab cycle, processing mode,
// the stop request (button and Esc), the About window, F1 help, and closing
// the window while a command runs.

#include "app/aboutfrm.h"
#include "app/helpwindow.h"
#include "app/yield.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "support/testutil.h"
#include "ui/controls.h"
#include "ui/reportgrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

namespace {

// Label3 starts with this caption. The tests expect it back once a command has ended, and again
// after stopprocessing or hide_gauge.
const QString kProcessing = QStringLiteral("Processing Files Please Wait!");
// The Label3 caption a stop request shows. processingModeChanges also sets it by hand, to see
// which of the four mode switches put kProcessing back.
const QString kStopping = QStringLiteral("Stopping Active Processes!");

// Records visibility and enabled changes of the watched controls, in order.
class ChangeLog : public QObject {
public:
    // One entry per event, such as "hide Picture1" or "disable Drive1", appended in the order the
    // events arrive. A test can then compare the whole sequence at once, so order errors count as
    // failures.
    QStringList entries;
    // The filter goes on the control itself, so only that control's own events are logged, not
    // those of its children.
    void watch(QWidget *w) { w->installEventFilter(this); }

protected:
    // ShowToParent and HideToParent come from the control's own show or hide calls, not from its
    // window being shown. EnabledChange is read after the change, so isEnabled() gives the new
    // state. Returning false lets every event go on to the control as usual.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The static_cast holds because watch() only ever installs this filter on widgets.
        auto *w = static_cast<QWidget *>(o);
        switch (e->type()) {
        case QEvent::ShowToParent: entries << "show " + o->objectName(); break;
        case QEvent::HideToParent: entries << "hide " + o->objectName(); break;
        case QEvent::EnabledChange:
            entries << (w->isEnabled() ? "enable " : "disable ") + o->objectName();
            break;
        default: break;
        }
        return false;
    }
};

// Counts Esc presses a control receives.
class EscCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Only Esc presses count, and false is returned so the key still reaches the control. A
        // count of 1 therefore shows that nothing before this control swallowed the key.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
            ++count;
        return false;
    }
};

// Everything a look at the window would show about its controls.
QStringList snapshot(Form1 &f)
{
    // Two snapshots of the same window compare line by line, because findChildren walks the child
    // tree in the same order each time.
    QStringList out;
    for (QWidget *w : f.findChildren<QWidget *>()) {
        // Unnamed helper widgets such as scroll bars and viewports are left out, so only the
        // form's own controls count.
        if (w->objectName().isEmpty())
            continue;
        // Visibility is taken relative to the form, so it also holds while the form itself is
        // hidden. A hidden but enabled check box reads, for example, "size he" followed by its
        // text.
        QString line = w->objectName() + QLatin1Char(' ') + (w->isVisibleTo(&f) ? "v" : "h")
                       + (w->isEnabled() ? "e" : "d");
        if (auto *l = qobject_cast<QLabel *>(w))
            line += QLatin1Char(' ') + l->text();
        // " x" marks a checked button or check box, so a change of check state also shows up.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            line += QLatin1Char(' ') + b->text() + (b->isChecked() ? " x" : "");
        if (auto *e = qobject_cast<QLineEdit *>(w))
            line += QLatin1Char(' ') + e->text();
        out << line;
    }
    // The stop flag and the grid's row count go last, so a snapshot also catches a changed flag or
    // added rows, not only changes to controls.
    out << QString::number(f.stopflag) << QString::number(f.Grid->rows());
    return out;
}

// The rectangle in which a control draws its caption, as its style lays it out.
QRect captionRect(QWidget *w)
{
    // For push buttons, features are cleared, so the style lays out a plain button with none of
    // the extra feature flags (flat, default, menu) set.
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.features = QStyleOptionButton::None;
        return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    }
    // SE_CheckBoxContents is the area beside the indicator, where the caption is drawn.
    if (auto *c = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(c);
        opt.text = c->text();
        return c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c);
    }
    // Anything that is neither a push button nor a check box is taken to be a QLabel. Its margin
    // is removed from each side: a margin of 2 turns a 100 x 20 contents rect into 96 x 16.
    auto *l = qobject_cast<QLabel *>(w);
    const int m = l->margin();
    return l->contentsRect().adjusted(m, m, -m, -m);
}

// A doubled ampersand shows as one, so "Folders Report Current && Subs" is measured as "Folders
// Report Current & Subs".
QString caption(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return QString(b->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return qobject_cast<QLabel *>(w)->text();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private:
    // The folder every window in this class opens on. initTestCase gives it one subfolder and one
    // file.
    testutil::Tree tree;

    // The caller owns the returned window, so it goes away when the test slot returns. If the
    // window does not become active, only a warning is logged, and tests that depend on focus then
    // fail at their own checks.
    std::unique_ptr<testutil::Window> openShown()
    {
        auto w = std::make_unique<testutil::Window>(tree.root());
        (*w)->show();
        QApplication::setActiveWindow(w->form.get());
        if (!QTest::qWaitForWindowActive(w->form.get()))
            qWarning("window not active");
        return w;
    }

private slots:
    // Runs once before any test slot, so every window sees the same folder contents.
    void initTestCase()
    {
        tree.mkdir("sub");
        tree.file("a.txt", 10);
    }

    // Each row names a control and gives its left, top, width and height in twips.
    void geometryOfEveryControl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        const struct {
            const char *name;
            int l, t, w, h;
        } table[] = {
            {"Label1", 120, 90, 1605, 225},         {"Label2", 120, 315, 1605, 420},
            {"filtertxt", 120, 810, 1515, 360},     {"Picture1", 0, 1320, 1845, 1185},
            {"Drive1", 1890, 60, 2355, 315},        {"Dir1", 1890, 480, 2355, 1605},
            {"File1", 4290, 75, 2640, 2010},        {"dirreportbttn", 1860, 2190, 2355, 345},
            {"fldSubBttn", 1860, 2610, 2355, 345},  {"size", 1860, 3000, 1515, 270},
            {"addbttn", 4290, 2190, 2640, 345},     {"filesubsbttn", 4290, 2610, 2640, 345},
            {"Label5", 5070, 3120, 1125, 225},      {"Label4", 6240, 3120, 705, 225},
            {"remove", 180, 3390, 1515, 345},       {"Newbttn", 180, 3780, 1515, 345},
            {"Landscapechk", 180, 4200, 1485, 225}, {"Printbttn", 150, 4470, 1515, 345},
            {"savebttn", 150, 4860, 1515, 345},     {"exportbttn", 150, 5250, 1515, 345},
            {"Exitbttn", 150, 5700, 1515, 345},     {"Grid", 1830, 3360, 5085, 2715},
            {"Label3", 1500, 2340, 4815, 435},      {"Shape1", 870, 2370, 285, 315},
            {"Shape2", 5610, 2370, 285, 315},       {"Gauge1", 1470, 2700, 3735, 270},
            {"gaugecaption", 1530, 30, 555, 285},   {"Cancel", 2490, 2970, 1965, 375},
            {"CLENTH_0", 5295, 2265, 825, 330},     {"CLENTH_1", 5475, 2535, 825, 330},
            {"CLENTH_2", 5445, 2055, 825, 330},     {"CLENTH_3", 5490, 2355, 825, 330},
        };
        // Each row is named after its control, so a failure names the misplaced control.
        for (const auto &r : table)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << QRect(r.l, r.t, r.w, r.h);
    }
    void geometryOfEveryControl()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        testutil::Window w(tree.root());
        auto *control = w->findChild<QWidget *>(name);
        QVERIFY(control);
        // The window is never shown, so this checks the placement made at construction. At 15
        // twips per pixel (7080 x 6210 twips is 472 x 414), Label1's 120, 90, 1605, 225 becomes 8,
        // 6, 107, 15.
        QCOMPARE(control->geometry(), ui::twips(twips.x(), twips.y(), twips.width(), twips.height()));
    }

    void initialStateOfMainWindow()
    {
        auto w = openShown();
        Form1 &f = *w->form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Tally's Folderscan"));
        QCOMPARE(f.centralWidget()->size(), QSize(472, 414)); // 7080 x 6210 twips
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(!(f.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
        // 1875 x 1830 twips at 15 twips per pixel gives 125, 122.
        QCOMPARE(f.pos(), QPoint(125, 122));
        QCOMPARE(f.palette().color(QPalette::Window), QColor(192, 192, 192));

        // One menu item, "About " with its blank.
        const QList<QAction *> menu = f.menuBar()->actions();
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0], f.Aboutmnu);
        QCOMPARE(f.Aboutmnu->text(), QStringLiteral("About "));

        // Hidden at start: the progress panel and the recorded-length labels.
        QList<QWidget *> hidden{f.Label3, f.Shape1, f.Shape2, f.Gauge1, f.gaugecaption, f.Cancel};
        // All four recorded-length labels start hidden.
        for (QLabel *l : f.CLENTH)
            hidden << l;
        // Only named, direct children of the central widget are checked. Each must be visible
        // exactly when it is not in the hidden list, and every one must be enabled.
        for (QWidget *c : f.centralWidget()->findChildren<QWidget *>()) {
            if (c->objectName().isEmpty() || c->parentWidget() != f.centralWidget())
                continue;
            QVERIFY2(c->isVisible() == !hidden.contains(c), qPrintable(c->objectName()));
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        }
        // gaugecaption is not a direct child, so the loop skips it. It must be hidden in its own
        // right, not only because Gauge1 is.
        QVERIFY(!f.gaugecaption->isVisibleTo(f.Gauge1));

        QCOMPARE(f.filtertxt->text(), QStringLiteral("*.*"));
        QCOMPARE(f.Label4->text(), QStringLiteral("0"));
        QVERIFY(!f.size->isChecked());
        QVERIFY(!f.Landscapechk->isChecked());
        QCOMPARE(f.stopflag, qint16(0));
        QCOMPARE(f.Label3->text(), kProcessing);
        QCOMPARE(f.Cancel->text(), QStringLiteral("Stop Processing"));
        QCOMPARE(f.fldSubBttn->text(), QStringLiteral("Folders Report Current && Subs"));
        QCOMPARE(f.Shape1->fillColor(), QColor(255, 0, 0));
        QCOMPARE(f.Shape2->fillColor(), QColor(255, 0, 0));
        QCOMPARE(f.Picture1->pixmap().size(), QSize(124, 80));
        // Drive1 starts with the focus, which is why tabCycle's list ends on Drive1.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.Drive1));
        // No button may be default or autoDefault, so none is drawn or pressed as the default one.
        for (QPushButton *b : f.findChildren<QPushButton *>()) {
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }

        // The grid after start-up: headings, widths and recorded lengths.
        QCOMPARE(f.Grid->rows(), 2);
        // The grid's store is set up for ten million rows.
        QCOMPARE(f.Grid->store().capacity(), 10'000'000);
        const char *headings[] = {"Folder ", "File Name", "Size ", "File Date"};
        const int widths[] = {525, 810, 500, 675};
        // Each recorded length is the length of its heading, blanks included: "Folder " is 7
        // characters and "Size " is 5.
        const char *lengths[] = {"7", "9", "5", "9"};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(testutil::cell(f, 0, c), QByteArray(headings[c]));
            // At 15 twips per pixel, column 0's 525 matches the 35-pixel vertical header, and
            // column 1's 810 matches the 54-pixel first section.
            QCOMPARE(f.Grid->colWidth(c), widths[c]);
            QCOMPARE(f.CLENTH[c]->text(), QString::fromLatin1(lengths[c]));
        }
        QCOMPARE(f.Grid->verticalHeader()->width(), 35);
        QCOMPARE(f.Grid->horizontalHeader()->sectionSize(0), 54);
    }

    void fontsAndColours()
    {
        testutil::Window w(tree.root());
        Form1 &f = *w.form;
        // A family list accepts any of the listed faces. QFontInfo reports the face actually
        // resolved, so the check passes with whichever one is installed.
        const QStringList sans{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")};
        const QStringList arial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
        const QStringList courier{QStringLiteral("Courier"), QStringLiteral("Courier New"),
                                  QStringLiteral("Liberation Mono")};

        QCOMPARE(f.font().pointSizeF(), 8.25);
        QVERIFY2(sans.contains(QFontInfo(f.font()).family()), qPrintable(QFontInfo(f.font()).family()));
        // The six buttons in the left column are bold; the panel buttons and Stop Processing are
        // not.
        for (QPushButton *b : {f.remove, f.Newbttn, f.Printbttn, f.savebttn, f.exportbttn, f.Exitbttn}) {
            QVERIFY(b->font().bold());
            QCOMPARE(b->font().pointSizeF(), 8.25);
        }
        for (QPushButton *b : {f.dirreportbttn, f.fldSubBttn, f.addbttn, f.filesubsbttn, f.Cancel})
            QVERIFY(!b->font().bold());

        // Filter text: a fixed-pitch Courier face at 12 points on white.
        const QFontInfo filter(f.filtertxt->font());
        QVERIFY2(courier.contains(filter.family()), qPrintable(filter.family()));
        QVERIFY(filter.fixedPitch());
        QCOMPARE(f.filtertxt->font().pointSizeF(), 12.0);
        QCOMPARE(f.filtertxt->palette().color(QPalette::Base), QColor(255, 255, 255));

        QVERIFY2(arial.contains(QFontInfo(f.Grid->font()).family()), qPrintable(QFontInfo(f.Grid->font()).family()));
        QCOMPARE(f.Grid->palette().color(QPalette::Base), QColor(192, 192, 192));
        QCOMPARE(f.Label3->font().pointSizeF(), 13.5);
        // The three navigation lists share the form's grey as their base colour.
        for (QWidget *list : {static_cast<QWidget *>(f.Drive1), static_cast<QWidget *>(f.Dir1),
                              static_cast<QWidget *>(f.File1)})
            QCOMPARE(list->palette().color(QPalette::Base), QColor(192, 192, 192));
        QCOMPARE(f.File1->palette().color(QPalette::Text), QColor(0, 0, 0));
    }

    void captionsShowInFull()
    {
        auto w = openShown();
        Form1 &f = *w->form;
        aboutfrm about(&f);
        about.show();
        QList<QWidget *> controls{f.Label1, f.Label2, f.dirreportbttn, f.fldSubBttn, f.size, f.addbttn,
                                  f.filesubsbttn, f.Label5, f.Label4, f.remove, f.Newbttn, f.Landscapechk,
                                  f.Printbttn, f.savebttn, f.exportbttn, f.Exitbttn, f.Label3, f.Cancel,
                                  about.close};
        // Each caption is measured with the control's own polished font, against the room its
        // style gives the text.
        for (QWidget *c : controls) {
            c->ensurePolished();
            const QRect room = captionRect(c);
            const QFontMetrics fm(c->font());
            const QString text = caption(c);
            auto *label = qobject_cast<QLabel *>(c);
            // A word-wrapped label is measured by wrapping within its room at its alignment.
            // Everything else must fit on one line, as wide as its advance and as tall as one
            // line.
            const QRect need = label && label->wordWrap()
                ? fm.boundingRect(room, Qt::TextWordWrap | int(label->alignment()), text)
                : QRect(0, 0, fm.horizontalAdvance(text), fm.height());
            // The message names the resolved family, since the width a caption needs depends on
            // the face installed.
            QVERIFY2(need.width() <= room.width() && need.height() <= room.height(),
                     qPrintable(QStringLiteral("%1: \"%2\" needs %3x%4 in %5x%6 (%7)")
                                    .arg(c->objectName(), text)
                                    .arg(need.width())
                                    .arg(need.height())
                                    .arg(room.width())
                                    .arg(room.height())
                                    .arg(QFontInfo(c->font()).family())));
        }
        // The hint wraps onto exactly two lines.
        const QFontMetrics fm(f.Label2->font());
        // Two lines are as tall as fm.height() + fm.lineSpacing(). With a height of 13 and a line
        // spacing of 15, two lines need 28. The check accepts 14 to 42, which rules out one line
        // (13) and three lines (43).
        const QRect hint = fm.boundingRect(f.Label2->contentsRect(), Qt::TextWordWrap, f.Label2->text());
        QVERIFY(hint.height() > fm.height() && hint.height() < fm.height() + 2 * fm.lineSpacing());
    }

    void tabCycle()
    {
        auto w = openShown();
        const QStringList expected{"Dir1",          "File1",         "filtertxt", "addbttn",  "Grid",
                                   "remove",        "Printbttn",     "savebttn",  "exportbttn", "Exitbttn",
                                   "dirreportbttn", "Newbttn",       "size",      "Picture1", "filesubsbttn",
                                   "fldSubBttn",    "Landscapechk",  "Drive1"};
        QStringList seen;
        // Tab is pressed once for each name, and the focus is recorded after each press. Starting
        // from Drive1, the round ends back on Drive1.
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, expected);

        // While a command runs, Stop Processing takes its place after the
        // "Add Files Current Folder and Subs" button's slot.
        (*w)->startprocessing();
        (*w)->Landscapechk->setFocus();
        QStringList busy;
        // From Landscapechk, every other stop is hidden or greyed except Grid and Cancel. So the
        // four presses go Grid, Cancel, Landscapechk and Grid again.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            busy << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(busy, (QStringList{"Grid", "Cancel", "Landscapechk", "Grid"}));
        (*w)->stopprocessing();
    }

    void processingModeChanges_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("changes");
        // On entering, these are hidden and the others are greyed; leaving reverses both in the
        // same order.
        const QStringList panelHidden{"Picture1", "size", "dirreportbttn", "addbttn", "filesubsbttn", "fldSubBttn"};
        const QStringList greyed{"filtertxt", "Drive1", "Dir1", "File1", "Printbttn",
                                 "savebttn",  "exportbttn", "Newbttn", "Exitbttn", "remove"};
        auto prefixed = [](const char *verb, const QStringList &names) {
            QStringList out;
            for (const QString &n : names)
                out << QString::fromLatin1(verb) + QLatin1Char(' ') + n;
            return out;
        };
        // All hides come before all disables, and the panel shows come last. The log is compared
        // in order, so reordering these steps fails the test.
        const QStringList enter = prefixed("hide", panelHidden) + prefixed("disable", greyed);
        const QStringList leave = prefixed("show", panelHidden) + prefixed("enable", greyed);
        QTest::newRow("startprocessing")
            << "startprocessing" << enter + QStringList{"show Shape1", "show Label3", "show Cancel", "show Shape2"};
        QTest::newRow("stopprocessing")
            << "stopprocessing" << leave + QStringList{"hide Shape1", "hide Label3", "hide Cancel", "hide Shape2"};
        // The gauge variant shows gaugecaption and Gauge1 in place of the two lamps.
        QTest::newRow("show_gauge") << "show_gauge"
                                    << enter
                                           + QStringList{"show Label3", "show Cancel", "show gaugecaption",
                                                         "show Gauge1"};
        QTest::newRow("hide_gauge") << "hide_gauge"
                                    << leave
                                           + QStringList{"hide Label3", "hide Cancel", "hide gaugecaption",
                                                         "hide Gauge1"};
    }
    void processingModeChanges()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, changes);
        auto w = openShown();
        Form1 &f = *w->form;
        // The leaving cases first enter the matching mode, so the leave has something to undo. The
        // gauge pair uses show_gauge, the other pair startprocessing.
        const bool leaving = operation == "stopprocessing" || operation == "hide_gauge";
        const bool gauge = operation.contains("gauge");
        if (leaving)
            gauge ? f.show_gauge() : f.startprocessing();
        // None of the four touches these.
        f.stopflag = 1;
        f.Landscapechk->setChecked(true);
        f.Label3->setText(kStopping);
        f.setMousePointer(Form1::Hourglass);

        // The log is attached after that setup, so only the switch under test is recorded.
        ChangeLog log;
        // Only direct children are watched; gaugecaption is not one, so it is watched on its own.
        for (QWidget *c : f.centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            log.watch(c);
        log.watch(f.gaugecaption);
        // A functor on an object of the same thread runs at once here, so the log is complete by
        // the next line.
        QMetaObject::invokeMethod(&f, [&] {
            if (operation == "startprocessing") f.startprocessing();
            else if (operation == "stopprocessing") f.stopprocessing();
            else if (operation == "show_gauge") f.show_gauge();
            else f.hide_gauge();
        });
        QCOMPARE(log.entries, changes);
        QCOMPARE(f.busy(), !leaving);
        // Leaving puts kProcessing back; entering keeps the kStopping set above.
        QCOMPARE(f.Label3->text(), leaving ? kProcessing : kStopping);
        QCOMPARE(f.stopflag, qint16(1));
        // The check box is in neither list, so it stays checked and enabled through each switch.
        QVERIFY(f.Landscapechk->isChecked() && f.Landscapechk->isEnabled());
        QVERIFY(f.Aboutmnu->isEnabled());
        QCOMPARE(f.mousePointer(), Form1::Hourglass);
        // No rows are added, so the count label keeps its "0".
        QCOMPARE(f.Label4->text(), QStringLiteral("0"));
    }

    void stopRequest_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::addColumn<bool>("duringCommand");
        // No button case while idle: Stop Processing is hidden then.
        QTest::newRow("Stop Processing button during a command") << false << true;
        QTest::newRow("Esc during a command") << true << true;
        QTest::newRow("Esc while idle") << true << false;
    }
    void stopRequest()
    {
        QFETCH(bool, byEsc);
        QFETCH(bool, duringCommand);
        auto w = openShown();
        Form1 &f = *w->form;
        EscCounter reached;
        f.Landscapechk->installEventFilter(&reached);
        // Esc goes to the focused check box, not to the window, so the counter can tell whether
        // the key got through.
        auto request = [&] {
            if (byEsc) {
                f.Landscapechk->setFocus();
                QTest::keyClick(f.Landscapechk, Qt::Key_Escape);
            } else {
                QTest::mouseClick(f.Cancel, Qt::LeftButton);
            }
        };

        if (!duringCommand) {
            request();
            // While idle, a request still sets the flag and the message, but the panel stays
            // hidden.
            QCOMPARE(f.stopflag, qint16(1));
            QCOMPARE(f.Label3->text(), kStopping);
            QVERIFY(!f.Label3->isVisible() && !f.Shape1->isVisible() && !f.Shape2->isVisible());
            QCOMPARE(reached.count, 1); // not consumed
            // The next command clears the flag, shows the old message, and
            // runs to its end.
            QString shown;
            // The callback records Label3 at the first row. Thirty rows asked and thirty appended
            // shows the old flag no longer stops anything.
            QCOMPARE(testutil::runScanLike(f, 30, [&](int i) {
                         if (i == 0)
                             shown = f.Label3->text();
                     }),
                     30);
            QCOMPARE(shown, kStopping);
            QCOMPARE(f.Label3->text(), kProcessing);
            return;
        }

        // The defaults are the opposite of what is expected, so a callback that never reaches row
        // 10 fails every check.
        struct Seen {
            QString label;
            bool lamps = true, cancelShown = false, stillGreyed = false;
            Qt::CursorShape window = Qt::ArrowCursor, cancel = Qt::WaitCursor;
        } seen;
        // Both cursors are read before the request, and the rest just after it, while the command
        // is still inside its run.
        const int appended = testutil::runScanLike(f, 1000, [&](int i) {
            if (i == 10) {
                seen.window = f.cursor().shape();
                seen.cancel = f.Cancel->cursor().shape();
                request();
                seen.label = f.Label3->text();
                seen.lamps = f.Shape1->isVisible() || f.Shape2->isVisible();
                seen.cancelShown = f.Cancel->isVisible();
                seen.stillGreyed = !f.Exitbttn->isEnabled();
            }
        });
        // Exactly 10 means no row is appended once the request has been made at i == 10.
        QCOMPARE(appended, 10);
        // During the command, the window shows the wait cursor while Stop Processing keeps the
        // arrow.
        QCOMPARE(seen.window, Qt::WaitCursor);
        QCOMPARE(seen.cancel, Qt::ArrowCursor);
        QCOMPARE(seen.label, kStopping);
        QVERIFY(!seen.lamps);
        QVERIFY(seen.cancelShown && seen.stillGreyed); // the request does not leave processing mode
        // Esc reaches the check box once, even during a command; a click on the button sends no
        // key.
        QCOMPARE(reached.count, byEsc ? 1 : 0);
        // Back to idle.
        QCOMPARE(f.Label3->text(), kProcessing);
        QVERIFY(!f.Cancel->isVisible() && f.addbttn->isVisible() && f.Drive1->isEnabled());
        QCOMPARE(f.cursor().shape(), Qt::ArrowCursor);
        // The count label shows the 10 rows appended before the stop.
        QCOMPARE(f.Label4->text(), QStringLiteral("10"));
    }

    void aboutWindowLayoutAndRoundTrip()
    {
        auto w = openShown();
        Form1 &f = *w->form;
        const QStringList before = snapshot(f);
        int opened = 0;
        // The seam takes the place of the modal run. The handler gets the dialog, checks it, and
        // returns its result, or -1 if it did not behave as expected.
        w->seam.onModal = [&](QDialog &d) {
            ++opened;
            auto &a = dynamic_cast<aboutfrm &>(d);
            // QCOMPARE returns without a value when it fails, so the checks sit in a void lambda
            // inside a handler that must return an int.
            [&] {
                QCOMPARE(a.objectName(), QStringLiteral("aboutfrm"));
                QCOMPARE(a.windowTitle(), QStringLiteral("About"));
                QCOMPARE(a.size(), QSize(314, 227)); // 4710 x 3405 twips
                QCOMPARE(a.minimumSize(), a.maximumSize());
                QVERIFY(!(a.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
                QVERIFY(a.windowIcon().isNull());
                QCOMPARE(a.pos(), QPoint(170, 162));
                QCOMPARE(a.Picture1->geometry(), ui::twips(60, 60, 4575, 3285));
                QCOMPARE(a.Picture1->pixmap().size(), QSize(300, 214));
                // The button sits on the picture, so its twips are measured from the picture's
                // corner.
                QCOMPARE(a.close->parentWidget(), static_cast<QWidget *>(a.Picture1));
                QCOMPARE(a.close->geometry(), ui::twips(3510, 60, 915, 375));
                QCOMPARE(a.close->text(), QStringLiteral("Cool"));
                QCOMPARE(a.close->palette().color(QPalette::Button), QColor(128, 128, 255));
            }();
            a.show();
            QTest::keyClick(&a, Qt::Key_Escape); // only "Cool" closes it
            const bool stayed = a.isVisible();
            a.close->click();
            // -1 unless Esc left the dialog open and "Cool" then closed it, so the caller's
            // comparison against Accepted fails otherwise.
            return stayed && !a.isVisible() ? a.result() : -1;
        };
        // The temporary dialog is destroyed at the end of each statement.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dialogs::execModal(*std::make_unique<aboutfrm>(&f)), int(QDialog::Accepted));
        for (int i = 0; i < 3; ++i)
            f.Aboutmnu->trigger();
        // Three direct runs plus three from the menu.
        QCOMPARE(opened, 6);
        // Opening and closing About must leave every control, the flag and the row count as they
        // were.
        QCOMPARE(snapshot(f), before);
        QVERIFY(f.findChildren<aboutfrm *>().isEmpty()); // discarded each time
    }

    void aboutDuringCommandFreezesIt()
    {
        // The real modal dialog, opened inside a yield: the command waits
        // until "Cool" is pressed and then carries on.
        auto w = openShown();
        Form1 &f = *w->form;
        // With no seam, the real modal loop runs. The seam is put back at the end so later tests
        // use it again.
        dialogs::setSeam(nullptr);
        qint64 rowsWhenOpened = -1, rowsWhenClosed = -1;
        bool modal = false, mainBlocked = false;
        // The click goes through the window handle, so it passes through the same input handling a
        // real click does, and modal blocking applies to it.
        auto clickLandscape = [&] {
            QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {},
                              f.Landscapechk->mapTo(&f, f.Landscapechk->rect().center()));
        };
        // This shows the click works normally before the dialog opens; the box is then cleared, so
        // a later check mark can only come from a click that got through.
        clickLandscape(); // reaches the check box while nothing is modal
        QVERIFY(f.Landscapechk->isChecked());
        f.Landscapechk->setChecked(false);
        const int appended = testutil::runScanLike(f, 40, [&](int i) {
            if (i != 20)
                return;
            // The timers fire inside the modal loop that the menu trigger below enters. Thirty
            // milliseconds after it opens, the dialog is checked; thirty later, "Cool" is clicked.
            QTimer::singleShot(30, [&] {
                auto *a = qobject_cast<aboutfrm *>(QApplication::activeModalWidget());
                modal = a && a->isModal();
                rowsWhenOpened = f.Grid->rows();
                // The main window takes no input while it is open.
                clickLandscape();
                mainBlocked = !f.Landscapechk->isChecked();
                // a is captured by value, since the outer lambda's locals are gone when this one
                // runs.
                QTimer::singleShot(30, [&, a] {
                    rowsWhenClosed = f.Grid->rows();
                    if (a)
                        QTest::mouseClick(a->close, Qt::LeftButton);
                });
            });
            f.Aboutmnu->trigger();
        });
        dialogs::setSeam(&w->seam);
        QVERIFY(modal);
        QVERIFY(mainBlocked);
        // Two rows from start-up plus the twenty appended before the menu was triggered.
        QCOMPARE(rowsWhenOpened, 2 + 20);
        // No rows are added while the dialog is open, so the command is paused until "Cool" closes
        // it.
        QCOMPARE(rowsWhenClosed, rowsWhenOpened);
        // All 40 rows arrive, so the command carries on after the dialog closes.
        QCOMPARE(appended, 40);
    }

    void f1OpensHelp()
    {
        auto w = openShown();
        Form1 &f = *w->form;
        f.File1->setFocus();
        QTest::keyClick(f.File1, Qt::Key_F1);
        auto *help = f.findChild<HelpWindow *>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        // Every captioned button must be named in the help text, with a doubled ampersand counted
        // as one.
        QVERIFY(help->browser()->source().toString().endsWith(QStringLiteral("DIRTALLY.html")));
        const QString text = help->browser()->toPlainText();
        for (QAbstractButton *b : f.findChildren<QAbstractButton *>()) {
            if (b->text().isEmpty())
                continue;
            const QString name = QString(b->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
            QVERIFY2(text.contains(name), qPrintable(name));
        }
    }

    void exitClosesEveryWindow()
    {
        auto w = openShown();
        Form1 &f = *w->form;
        f.showHelp();
        auto *help = f.findChild<HelpWindow *>();
        QVERIFY(help && help->isVisible());
        // One click on Exit closes both the main window and the help window.
        QTest::mouseClick(f.Exitbttn, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QVERIFY(!help->isVisible());
    }

    void closeDuringCommandStopsThenEnds()
    {
        auto w = openShown();
        Form1 &f = *w->form;
        bool closedAtOnce = true;
        // At row 7 the close request is made from inside the command.
        const int appended = testutil::runScanLike(f, 1000, [&](int i) {
            if (i == 7)
                closedAtOnce = f.close();
        });
        // close() returns false, so the window does not close at once, and the command stops after
        // 7 rows.
        QVERIFY(!closedAtOnce);
        QCOMPARE(appended, 7);
        QVERIFY(f.isVisible()); // still open until the command has returned
        // The window closes only after runScanLike has returned; QTRY_VERIFY keeps processing
        // events until that happens or it times out.
        QTRY_VERIFY(!f.isVisible());
    }
};

// Builds the application object and runs every private slot, each _data slot feeding the slot of
// the same name.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
