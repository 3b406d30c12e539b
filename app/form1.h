#pragma once
// Form1: the main window. It owns its controls (named as the program's
// commands address them), the stop flag, the folder size total and the
// procedures of every command. The commands' handlers are spread over the
// folders of their subsystems: navigation/, scan/, report/ and output/.

#include "report/reportstore.h"

#include <QMainWindow>
#include <array>
#include <string_view>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DriveList;
class FileList;
class FolderList;
class Gauge;
class Lamp;
class ReportGrid;
class PrinterFactory;

struct Form1Options {
    // Grid rows (heading and blank row included) the report grid holds.
    qint64 capacity = ReportStore::kDefaultCapacity;
    // Folder the lists start in; empty: the process's working folder.
    QByteArray startFolder;
};

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    enum MousePointer { Default = 0, Hourglass = 11 };

    explicit Form1(const Form1Options &options = {}, QWidget *parent = nullptr);
    ~Form1() override;

    // --- Controls -------------------------------------------------------
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *filtertxt = nullptr;
    QLabel *Picture1 = nullptr;
    DriveList *Drive1 = nullptr;
    FolderList *Dir1 = nullptr;
    FileList *File1 = nullptr;
    QPushButton *dirreportbttn = nullptr;
    QPushButton *fldSubBttn = nullptr;
    QCheckBox *size = nullptr;
    QPushButton *addbttn = nullptr;
    QPushButton *filesubsbttn = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *remove = nullptr;
    QPushButton *Newbttn = nullptr;
    QCheckBox *Landscapechk = nullptr;
    QPushButton *Printbttn = nullptr;
    QPushButton *savebttn = nullptr;
    QPushButton *exportbttn = nullptr;
    QPushButton *Exitbttn = nullptr;
    ReportGrid *Grid = nullptr;
    QLabel *Label3 = nullptr;
    Lamp *Shape1 = nullptr;
    Lamp *Shape2 = nullptr;
    Gauge *Gauge1 = nullptr;
    QLabel *gaugecaption = nullptr;
    QPushButton *Cancel = nullptr;
    std::array<QLabel *, 4> CLENTH{};
    QAction *Aboutmnu = nullptr;

    // --- Window-level values ---------------------------------------------
    qint16 stopflag = 0;   // 1: stop requested
    qint64 foldersize = 0; // bytes of the folder being measured

    MousePointer mousePointer() const { return m_pointer; }
    void setMousePointer(MousePointer pointer);
    // True while a command runs (between entering and leaving processing mode).
    bool busy() const { return m_busy; }

    // --- Processing mode ---------------------------------------------------
    void startprocessing();
    void stopprocessing();
    void show_gauge();
    void hide_gauge();

    // --- Shared scan steps of the report grid ------------------------------
    // widen(column, text, factor): the widening rule.
    void widen(int col, std::string_view text, int factor);
    // Appends a row; on success the item counter is refreshed. Returns 0 or
    // ReportStore::kCapacityError.
    int appendAndCount(const ReportStore::Cells &cells);
    void swapLamps();
    void listOverrun();
    // The item counter's text and colour are brought up to date (done at
    // every yield and at the end of every command).
    void refreshCounter();
    // The recorded length of a column (the CLENTH caption as a number).
    int recordedLength(int col) const;

    // --- Navigation ----------------------------------------------------------
    void moveparentdir();

    // --- Tree walks (work on the folder Dir1 shows) ---------------------------
    // The file listing of the tree and the tree's folder report.
    void scansubs();
    void scan_dir();

    // --- Event handlers --------------------------------------------------------
    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void filtertxt_Change();
    void addbttn_Click();
    void filesubsbttn_Click();
    void dirreportbttn_Click();
    void fldSubBttn_Click();
    void size_Click();
    void remove_Click();
    void Newbttn_Click();
    void Printbttn_Click();
    void savebttn_Click();
    void exportbttn_Click();
    void Cancel_Click();
    void Exitbttn_Click();
    void Aboutmnu_Click();
    // Key preview: every key pressed in the window, before the focused control.
    void Form_KeyPress(int keyAscii);
    // F1: the help window.
    void showHelp();

    // The printer the print command uses (tests record into their own).
    void setPrinterFactory(PrinterFactory *factory) { m_printerFactory = factory; }
    PrinterFactory *printerFactory() const { return m_printerFactory; }

    // Moves the window to its place on its screen (see placeOnScreen in
    // form1.cpp): where it stands when all of its frame fits in the
    // screen's available area, else up and left until it does.
    void placeOnScreen();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void setProcessingControls(bool processing, bool scan);
    void leftProcessing();

    MousePointer m_pointer = Default;
    bool m_busy = false;
    bool m_closeRequested = false;
    bool m_counterDirty = false;
    bool m_placed = false; // placed on screen at the first show
    PrinterFactory *m_printerFactory = nullptr;
    QString m_savedFilter; // folder reports put the user's filter back
};
