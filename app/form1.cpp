/*
 * Builds the main window: every control is placed at a fixed position, wired to its handler, and
 * the report grid gets its heading row before the drive, folder and file lists move to the start
 * folder. A command enters processing mode through startprocessing or show_gauge, which hide the
 * scan buttons, grey out navigation and output controls and set m_busy; stopprocessing or
 * hide_gauge undo this and, through leftProcessing, bring the item counter up to date and carry
 * out any close that was put off while busy. The stop flag is set by the Stop button, by Escape,
 * by a close during a command and by a list overrun. Scans reach the window through widen,
 * appendAndCount, swapLamps and listOverrun, while the counter is redrawn by a flusher registered
 * with eventyield, at event passes rather than at each row.
 */
#include "app/form1.h"

#include "app/aboutfrm.h"
#include "app/appsetup.h"
#include "app/helpwindow.h"
#include "app/yield.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "navigation/folderlist.h"
#include "report/texts.h"
#include "report/widening.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/pictures.h"
#include "ui/reportgrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
const QColor kLightGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);
// swapLamps compares Shape1's fill against this exact value, so lamp colours have to come from
// these constants for the alternation to work.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);

// Label3 shows this during a command; Cancel_Click and listOverrun replace it with kStoppingText,
// and stopprocessing and hide_gauge put it back so the next command starts with it.
const char *const kProcessingText = "Processing Files Please Wait!";
const char *const kStoppingText = "Stopping Active Processes!";

// Creates a W as a child of parent, which then owns it, gives it an object name and sets its
// geometry from the four values in the units ui::twips takes.
template <typename W>
W *place(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(ui::twips(left, top, width, height));
    return w;
}

// Sets one palette role and turns on auto-fill so the widget paints its own background; role
// defaults to Base, the area behind text in edits and lists.
void setBackground(QWidget *w, const QColor &color, QPalette::ColorRole role = QPalette::Base)
{
    QPalette pal = w->palette();
    pal.setColor(role, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}
} // namespace

Form1::Form1(const Form1Options &options, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tally's Folderscan"));
    setWindowIcon(appsetup::icon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(ui::sansSerif(8.25));

    // Made before buildControls, which reparents it into the client area and sizes it; the
    // capacity counts the heading and blank rows too.
    Grid = new ReportGrid(options.capacity);
    buildControls();

    // The one menu-bar item.
    Aboutmnu = menuBar()->addAction(QStringLiteral("About "));
    Aboutmnu->setObjectName(QStringLiteral("Aboutmnu"));

    // Has to follow buildControls and the menu action, since it connects signals of all of them.
    connectHandlers();

    // Window-level key preview.
    qApp->installEventFilter(this);
    // At every pass of the event loop the grid and counter catch up.
    eventyield::addFlusher(this, [this] { refreshCounter(); });

    // The client area is fixed; the window's fixed height adds the menu bar's height so the client
    // keeps its full size below it.
    const QSize client(ui::twipsToPixels(7080), ui::twipsToPixels(6210));
    centralWidget()->setFixedSize(client);
    setFixedSize(client.width(), client.height() + menuBar()->sizeHint().height());
    placeOnScreen();

    // Headings and recorded lengths are in place before the lists move to the start folder and
    // their change handlers run.
    Form_Load();

    // The lists start on the working folder's drive and folder.
    QByteArray start = options.startFolder;
    // With no start folder given, the working folder is used, encoded as a byte path because the
    // lists take byte paths.
    if (start.isEmpty())
        start = QFile::encodeName(QDir::currentPath());
    Drive1->setCurrentFolder(start);
    Drive1->showDrive(Drive1->driveOf(start));
    // A start folder that cannot be opened leaves the folder list at the root instead.
    if (!Dir1->setPath(start))
        Dir1->setPath("/");
    // The file list starts with the filter box's text, "*.*" as set in buildControls.
    File1->setPattern(filtertxt->text());
    Drive1->setFocus();
}

// Removing the flusher keyed by this window stops later yields from calling refreshCounter on a
// destroyed window.
Form1::~Form1()
{
    eventyield::removeFlusher(this);
    qApp->removeEventFilter(this);
}

void Form1::buildControls()
{
    // Every control is parented to this client widget, whose size the constructor fixes.
    auto *c = new QWidget(this);
    c->setObjectName(QStringLiteral("client"));
    setCentralWidget(c);
    setBackground(this, kLightGrey, QPalette::Window);
    setBackground(c, kLightGrey, QPalette::Window);

    const QFont bold = ui::sansSerif(8.25, true);

    Label1 = place<QLabel>(c, "Label1", 120, 90, 1605, 225);
    Label1->setText(QStringLiteral("File Filter"));
    Label2 = place<QLabel>(c, "Label2", 120, 315, 1605, 420);
    Label2->setText(QStringLiteral("Wildcards accepted; use *.* to see all files!"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    filtertxt = place<QLineEdit>(c, "filtertxt", 120, 810, 1515, 360);
    filtertxt->setFont(ui::courier(12));
    setBackground(filtertxt, QColor(255, 255, 255));
    filtertxt->setText(QStringLiteral("*.*"));

    // Tab can reach the picture, so it is in the tab chain below.
    Picture1 = new PictureBox(QStringLiteral(":/resources/f1help.png"), &pictures::f1Help, c);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(ui::twips(0, 1320, 1845, 1185));
    Picture1->setFocusPolicy(Qt::TabFocus);

    Drive1 = place<DriveList>(c, "Drive1", 1890, 60, 2355, 315);
    setBackground(Drive1, kLightGrey);
    setBackground(Drive1, kLightGrey, QPalette::Button);
    Dir1 = place<FolderList>(c, "Dir1", 1890, 480, 2355, 1605);
    setBackground(Dir1, kLightGrey);
    File1 = place<FileList>(c, "File1", 4290, 75, 2640, 2010);
    setBackground(File1, kLightGrey);
    {
        QPalette pal = File1->palette();
        pal.setColor(QPalette::Text, Qt::black);
        File1->setPalette(pal);
    }

    // Greyed out in processing mode, but still readable on the grey.
    for (QWidget *w : std::initializer_list<QWidget *>{filtertxt, Drive1, Dir1, File1}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Disabled, QPalette::Text, kDarkGrey);
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, kDarkGrey);
        w->setPalette(pal);
    }

    dirreportbttn = place<QPushButton>(c, "dirreportbttn", 1860, 2190, 2355, 345);
    dirreportbttn->setText(QStringLiteral("Folders Report Current Only"));
    fldSubBttn = place<QPushButton>(c, "fldSubBttn", 1860, 2610, 2355, 345);
    // A doubled ampersand shows as one, with no access key.
    fldSubBttn->setText(QStringLiteral("Folders Report Current && Subs"));
    size = place<QCheckBox>(c, "size", 1860, 3000, 1515, 270);
    size->setText(QStringLiteral("Folder Sizes"));
    addbttn = place<QPushButton>(c, "addbttn", 4290, 2190, 2640, 345);
    addbttn->setText(QStringLiteral("Add Files Current Folder Only"));
    filesubsbttn = place<QPushButton>(c, "filesubsbttn", 4290, 2610, 2640, 345);
    filesubsbttn->setText(QStringLiteral("Add Files Current Folder and Subs"));

    Label5 = place<QLabel>(c, "Label5", 5070, 3120, 1125, 225);
    Label5->setText(QStringLiteral("Items in Report"));
    Label4 = place<QLabel>(c, "Label4", 6240, 3120, 705, 225);
    Label4->setText(QStringLiteral("0"));

    // Left-column buttons share one size and the bold font; only name, caption and position
    // differ.
    auto leftButton = [&](const char *name, const char *text, int l, int t) {
        auto *b = place<QPushButton>(c, name, l, t, 1515, 345);
        b->setText(QString::fromLatin1(text));
        b->setFont(bold);
        return b;
    };
    remove = leftButton("remove", "Remove Rows", 180, 3390);
    Newbttn = leftButton("Newbttn", "New Report", 180, 3780);
    Landscapechk = place<QCheckBox>(c, "Landscapechk", 180, 4200, 1485, 225);
    Landscapechk->setText(QStringLiteral("Landscape"));
    Printbttn = leftButton("Printbttn", "Print Report", 150, 4470);
    savebttn = leftButton("savebttn", "Save Report", 150, 4860);
    exportbttn = leftButton("exportbttn", "Export Report", 150, 5250);
    Exitbttn = leftButton("Exitbttn", "Exit", 150, 5700);

    Grid->setParent(c);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(ui::twips(1830, 3360, 5085, 2715));
    Grid->setFont(ui::arial(8.25));
    {
        QPalette pal = Grid->palette();
        pal.setColor(QPalette::Base, kLightGrey);
        pal.setColor(QPalette::Button, kLightGrey);
        pal.setColor(QPalette::Text, pal.color(QPalette::ButtonText));
        Grid->setPalette(pal);
        Grid->horizontalHeader()->setPalette(pal);
        Grid->verticalHeader()->setPalette(pal);
    }

    // Hidden until a command enters processing mode; Label3, the lamps, the gauge and Cancel
    // together form the progress panel over the scan buttons.
    Label3 = place<QLabel>(c, "Label3", 1500, 2340, 4815, 435);
    Label3->setText(QString::fromLatin1(kProcessingText));
    Label3->setFont(ui::sansSerif(13.5));
    Label3->hide();
    Shape1 = place<Lamp>(c, "Shape1", 870, 2370, 285, 315);
    Shape1->hide();
    Shape2 = place<Lamp>(c, "Shape2", 5610, 2370, 285, 315);
    Shape2->hide();
    Gauge1 = place<Gauge>(c, "Gauge1", 1470, 2700, 3735, 270);
    Gauge1->hide();
    // A child of Gauge1, so its position is relative to the gauge; the translucent background lets
    // the bar show through behind the caption.
    gaugecaption = place<QLabel>(Gauge1, "gaugecaption", 1530, 30, 555, 285);
    gaugecaption->setAttribute(Qt::WA_TranslucentBackground);
    gaugecaption->hide();
    Cancel = place<QPushButton>(c, "Cancel", 2490, 2970, 1965, 375);
    Cancel->setText(QStringLiteral("Stop Processing"));
    Cancel->setCursor(Qt::ArrowCursor);
    Cancel->hide();

    // One hidden label per grid column; each holds that column's recorded length as text, which
    // widen writes and recordedLength reads back.
    const int clenth[4][2] = {{5295, 2265}, {5475, 2535}, {5445, 2055}, {5490, 2355}};
    for (int i = 0; i < 4; ++i) {
        CLENTH[std::size_t(i)] = place<QLabel>(c, "CLENTH", clenth[i][0], clenth[i][1], 825, 330);
        // place gave all four the same name, so each is renamed CLENTH_0 to CLENTH_3 to stay
        // distinct.
        CLENTH[std::size_t(i)]->setObjectName(QStringLiteral("CLENTH_%1").arg(i));
        CLENTH[std::size_t(i)]->setText(QStringLiteral("Label1"));
        CLENTH[std::size_t(i)]->hide();
    }

    // Labels, shapes and the gauge take no focus.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Label2, Label3, Label4, Label5, Shape1, Shape2,
                                                       Gauge1, gaugecaption})
        w->setFocusPolicy(Qt::NoFocus);
    for (QLabel *l : CLENTH)
        l->setFocusPolicy(Qt::NoFocus);
    // No button acts as a default or auto-default button, so none is pressed as a default when
    // Enter is typed.
    for (QPushButton *b : {dirreportbttn, fldSubBttn, addbttn, filesubsbttn, remove, Newbttn, Printbttn, savebttn,
                           exportbttn, Exitbttn, Cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // The tab order, by tab index.
    QWidget *order[] = {Drive1, Dir1, File1, filtertxt, addbttn, Grid, remove, Printbttn, savebttn, exportbttn,
                        Exitbttn, dirreportbttn, Newbttn, size, Picture1, filesubsbttn, Cancel, fldSubBttn,
                        Landscapechk};
    // Chains each widget to the next; 19 widgets give 18 calls, and the i + 1 bound keeps the last
    // pair inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void Form1::connectHandlers()
{
    connect(Drive1, &DriveList::driveChanged, this, &Form1::Drive1_Change);
    connect(Dir1, &FolderList::pathChanged, this, &Form1::Dir1_Change);
    connect(filtertxt, &QLineEdit::textChanged, this, &Form1::filtertxt_Change);
    connect(addbttn, &QPushButton::clicked, this, &Form1::addbttn_Click);
    connect(filesubsbttn, &QPushButton::clicked, this, &Form1::filesubsbttn_Click);
    connect(dirreportbttn, &QPushButton::clicked, this, &Form1::dirreportbttn_Click);
    connect(fldSubBttn, &QPushButton::clicked, this, &Form1::fldSubBttn_Click);
    connect(size, &QCheckBox::clicked, this, &Form1::size_Click);
    connect(remove, &QPushButton::clicked, this, &Form1::remove_Click);
    connect(Newbttn, &QPushButton::clicked, this, &Form1::Newbttn_Click);
    connect(Printbttn, &QPushButton::clicked, this, &Form1::Printbttn_Click);
    connect(savebttn, &QPushButton::clicked, this, &Form1::savebttn_Click);
    connect(exportbttn, &QPushButton::clicked, this, &Form1::exportbttn_Click);
    connect(Cancel, &QPushButton::clicked, this, &Form1::Cancel_Click);
    connect(Exitbttn, &QPushButton::clicked, this, &Form1::Exitbttn_Click);
    connect(Aboutmnu, &QAction::triggered, this, &Form1::Aboutmnu_Click);
}

// For each of the four columns the heading goes into row 0, the width becomes the heading's length
// times that column's start factor, and the length is recorded; a 9-character heading with factor
// F gives width 9F and the caption "9".
void Form1::Form_Load()
{
    // The report grid's headings, start-up widths and recorded lengths.
    for (int col = 0; col < 4; ++col) {
        // setText writes the current cell, so the cell is made current first.
        Grid->setCurrentCell(0, col);
        const std::string_view heading = widening::kHeadings[std::size_t(col)];
        Grid->setText(QString::fromLatin1(heading.data(), qsizetype(heading.size())));
        const int n = int(Grid->text().size());
        Grid->setColWidth(col, n * widening::kStartFactors[std::size_t(col)]);
        CLENTH[std::size_t(col)]->setText(QString::number(n));
    }
}

void Form1::placeOnScreen()
{
    // The window's own place, unless some of its frame would then be off
    // the screen's available area (a large scale factor, a small screen):
    // then up and left until all of it is on.
    QRect frame = frameGeometry();
    frame.moveTo(ui::twipsToPixels(1875), ui::twipsToPixels(1830));
    // With no screen known the frame's own position is used unchanged.
    const QScreen *on = screen();
    move(on ? ui::placeWithin(frame, on->availableGeometry()) : frame.topLeft());
}

// Only the first non-spontaneous show places the window; later shows, such as those the window
// system sends, leave the position the user chose.
void Form1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    // The frame's size is known once the window is shown, and where a
    // window manager adds the frame, once it has: look again then.
    placeOnScreen();
    // A zero-delay timer runs after the event loop has handled the window manager's framing, when
    // the frame size is final.
    QTimer::singleShot(0, this, &Form1::placeOnScreen);
}

// The pointer value is stored as given; only Hourglass sets the wait cursor, and any other value
// returns to the inherited cursor.
void Form1::setMousePointer(MousePointer pointer)
{
    m_pointer = pointer;
    if (pointer == Hourglass)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// --- Processing mode --------------------------------------------------------

void Form1::setProcessingControls(bool processing, bool)
{
    // Picture, "Folder Sizes" and the scan buttons are hidden under the
    // progress panel; navigation and report buttons are greyed out.
    for (QWidget *w : std::initializer_list<QWidget *>{Picture1, size, dirreportbttn, addbttn, filesubsbttn, fldSubBttn})
        w->setVisible(!processing);
    // Landscapechk and the grid are in neither list, so they stay usable during a command.
    for (QWidget *w : std::initializer_list<QWidget *>{filtertxt, Drive1, Dir1, File1, Printbttn, savebttn, exportbttn,
                                                      Newbttn, Exitbttn, remove})
        w->setEnabled(!processing);
}

// Lamp variant of processing mode; m_busy is set first so a close during the command is turned
// into a stop request.
void Form1::startprocessing()
{
    m_busy = true;
    setProcessingControls(true, true);
    Shape1->show();
    Label3->show();
    Cancel->show();
    Shape2->show();
}

// The caption is reset because Cancel_Click or listOverrun may have changed it to the stopping
// text.
void Form1::stopprocessing()
{
    setProcessingControls(false, true);
    Shape1->hide();
    Label3->hide();
    Label3->setText(QString::fromLatin1(kProcessingText));
    Cancel->hide();
    Shape2->hide();
    leftProcessing();
}

// Gauge variant of processing mode: the progress gauge and its caption instead of the two lamps.
void Form1::show_gauge()
{
    m_busy = true;
    setProcessingControls(true, false);
    Label3->show();
    Cancel->show();
    gaugecaption->show();
    Gauge1->show();
}

void Form1::hide_gauge()
{
    setProcessingControls(false, false);
    Label3->hide();
    Label3->setText(QString::fromLatin1(kProcessingText));
    Cancel->hide();
    gaugecaption->hide();
    Gauge1->hide();
    leftProcessing();
}

// Shared end of both processing modes: busy cleared, counter brought up to date, then a close
// asked for during the command is posted as a queued call so it runs from the event loop after the
// command returns, when closeEvent accepts it.
void Form1::leftProcessing()
{
    m_busy = false;
    refreshCounter();
    if (m_closeRequested)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// --- Stop request, keys, exit, About, close -----------------------------------

void Form1::Cancel_Click()
{
    // WindowScan::stopRequested reads this flag; the lamps are hidden at once so the panel shows
    // the stop before the scan notices it.
    stopflag = 1;
    Label3->setText(QString::fromLatin1(kStoppingText));
    Shape1->hide();
    Shape2->hide();
}

// Only 27, the code eventFilter passes for Escape, does anything.
void Form1::Form_KeyPress(int keyAscii)
{
    if (keyAscii == 27)
        Cancel_Click();
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the whole application, so one key press can pass through several widgets
    // as it propagates; acting only for the focused widget of this window, or the window itself
    // when nothing has focus, handles each press once. Escape typed in the filter box arrives at
    // filtertxt as focus widget and acts; the same press reaching the client widget is skipped.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        const bool target = w->window() == this && (w == focus || (!focus && w == this));
        if (target) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape)
                Form_KeyPress(27); // not consumed: the control still gets it
            else if (key->key() == Qt::Key_F1) {
                // F1 is consumed, so the focused control never sees it.
                showHelp();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Exit is greyed out during a command, so close here is not the deferred kind; quit then ends the
// event loop.
void Form1::Exitbttn_Click()
{
    close();
    QCoreApplication::quit();
}

// The About dialog lives on the stack for the length of the modal run and is destroyed on return.
void Form1::Aboutmnu_Click()
{
    aboutfrm about(this);
    dialogs::execModal(about);
}

void Form1::showHelp()
{
    HelpWindow::showFor(this);
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        // A close during a command is a stop request; the window closes once
        // the command has returned.
        m_closeRequested = true;
        Cancel_Click();
        event->ignore();
        return;
    }
    // Help is a child dialog of this window, so it is closed together with it.
    HelpWindow::closeFor(this);
    event->accept();
}

// --- Shared scan steps --------------------------------------------------------

void Form1::widen(int col, std::string_view text, int factor)
{
    // widenedWidth returns 0 when the column keeps its width; otherwise the new width is set and
    // the text's character count becomes the column's recorded length.
    const int n = texts::charCount(text);
    const int w = widening::widenedWidth(col, Grid->colWidth(col), n, factor);
    if (w == 0)
        return;
    Grid->setColWidth(col, w);
    CLENTH[std::size_t(col)]->setText(QString::number(n));
}

// Result 0 means the row was added: the counter is only marked dirty, and refreshCounter redraws
// it at the next flush rather than once per row.
int Form1::appendAndCount(const ReportStore::Cells &cells)
{
    const int result = Grid->appendRow(cells);
    if (result == 0)
        m_counterDirty = true;
    return result;
}

void Form1::refreshCounter()
{
    // The grid is flushed on every call so pending rows reach the view even when the count need
    // not change.
    Grid->flush();
    if (!m_counterDirty)
        return;
    m_counterDirty = false;
    const qint64 rows = Grid->rows();
    // The two rows subtracted are the heading and the blank row. Colour checks use the full row
    // count, the red check after the yellow one: 15,500 rows show 15,498 in yellow, 16,500 rows
    // show 16,498 in red.
    Label4->setText(QString::number(rows - 2));
    QPalette pal = Label4->palette();
    if (rows > 15000)
        pal.setColor(QPalette::WindowText, kYellow);
    if (rows > 16000)
        pal.setColor(QPalette::WindowText, kRed);
    Label4->setPalette(pal);
}

void Form1::swapLamps()
{
    // Any fill other than red, including the lamps' first one, starts with Shape1 red and Shape2
    // green; after that each call swaps them.
    if (Shape1->fillColor() == kRed) {
        Shape1->setFillColor(kGreen);
        Shape2->setFillColor(kRed);
    } else {
        Shape1->setFillColor(kRed);
        Shape2->setFillColor(kGreen);
    }
}

// After the message the panel switches to the stopping text, and yieldNow paints that change at
// once before the flag is set for the scan to read.
void Form1::listOverrun()
{
    dialogs::message(this, dialogs::Icon::Critical, QStringLiteral("List Overrun"),
                     QStringLiteral("You have exceeded the capacity of this program. Please redefine the program "
                                    "parameters and retry!!"));
    Label3->setText(QString::fromLatin1(kStoppingText));
    Shape1->hide();
    Shape2->hide();
    eventyield::yieldNow();
    stopflag = 1;
}

int Form1::recordedLength(int col) const
{
    // The caption read as a number; text that is not a whole number gives 0.
    return CLENTH[std::size_t(col)]->text().toInt();
}
