#pragma once
// Grid: the report grid control. Holds the report (a ReportStore) and shows
// it through a ReportViewModel. Offers the grid operations the commands use,
// in grid coordinates (row 0 the heading row, column 0 the Folder column) and
// twips for column widths.
//
// On screen the Folder column stays at the left while the other columns
// scroll past it pixel by pixel, in both directions, up to where the last
// column ends. A cell, heading or Folder column cell that shows less than
// its whole text shows it in a tool tip.

#include "report/reportstore.h"
#include "report/reportviewmodel.h"

#include <QTableView>
#include <array>

class ReportGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kTwipsPerPixel = 15;
    // The narrowest the Folder column can be dragged, and the room a drag
    // leaves the other columns beside it, in pixels.
    static constexpr int kMinFolderWidth = 6;
    static constexpr int kMinCellsWidth = 24;

    explicit ReportGrid(qint64 capacity = ReportStore::kDefaultCapacity, QWidget *parent = nullptr);

    ReportStore &store() { return m_store; }
    const ReportStore &store() const { return m_store; }
    ReportViewModel *viewModel() const { return m_model; }

    qint64 rows() const { return m_store.rowCount(); }

    // Column widths. colWidth() is the width the program gave the column
    // (start-up and the widening rule), in twips; the widening rule reads
    // it, and only setColWidth() changes it.
    //
    // The user can drag the border of any column, the Folder column's
    // included (beside its heading, or at its right edge), to show it wider
    // or narrower. That changes what the window shows and nothing else: not
    // colWidth(), not the recorded lengths, so not the saved, exported or
    // printed report. When the program sets a column's width again, the
    // column shows that width, except that a column the user has dragged
    // wider than it stays as wide as the user left it.
    int colWidth(int col) const { return m_widths[std::size_t(col)]; }
    void setColWidth(int col, int twips);
    // The width a column shows, in pixels.
    int shownWidth(int col) const;
    // Shows a column at a width in pixels, as a drag of its border does. The
    // Folder column keeps between kMinFolderWidth and the width that leaves
    // kMinCellsWidth to the other columns.
    void setShownWidth(int col, int px);

    // The current cell, which text() and setText() read and write.
    void setCurrentCell(qint64 row, int col);
    qint64 currentCellRow() const { return m_row; }
    int currentCellCol() const { return m_col; }
    QString text() const { return m_store.cellText(m_row, m_col); }
    void setText(const QString &text);

    // Appends a row; 0, or ReportStore::kCapacityError when the grid is full.
    // The view learns of new rows at flush().
    int appendRow(const ReportStore::Cells &cells) { return m_store.appendRow(cells); }
    int appendTabbed(std::string_view text) { return m_store.appendTabbed(text); }

    // Removes rows; rows below move up. The selection's first row keeps its
    // index, clamped to the last report row, and the selection becomes that
    // one row: what shows highlighted afterwards is what a next removal of
    // the selection takes. With no report row left nothing is selected.
    void removeItem(qint64 row) { removeRange(row, 1); }
    void removeRange(qint64 first, qint64 count);

    // Selection start and end rows, grid coordinates: the first and last
    // highlighted rows. With nothing highlighted both are the blank row
    // (row 1), which is never removed.
    qint64 selStartRow() const { return m_selStart; }
    qint64 selEndRow() const { return m_selEnd; }
    // Sets one end of the selection; the rows from start to end show
    // highlighted (none while the end lies above the start).
    void setSelStartRow(qint64 row);
    void setSelEndRow(qint64 row);
    // Selects grid rows first..last as the user would.
    void selectRows(qint64 first, qint64 last);

    // Hands rows appended since the last flush to the view.
    void flush();
    // Flushes and redraws at once.
    void repaintNow();

    // Scrolls to a cell; sideways only when none of its column is in view,
    // so a click on a column wider than the view keeps the part in view.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onSelectionChanged();
    void applyWidth(int col);
    void showWidth(int col, int px);
    void showSelection(qint64 first, qint64 last);
    // The Folder column's border: whether a point of a header or the corner
    // lies on it, and the drag that moves it.
    bool onFolderBorder(QObject *watched, const QPoint &pos) const;
    bool folderBorderEvent(QWidget *watched, QEvent *event);
    // A mouse event on the Folder column handled as the same event on the
    // row beside it.
    void forwardToRow(QMouseEvent *event);

    ReportStore m_store;
    ReportViewModel *m_model;
    std::array<int, ReportStore::kColumns> m_widths{};
    std::array<bool, ReportStore::kColumns> m_userSized{};
    bool m_applyingWidth = false;
    bool m_settingSelection = false;
    qint64 m_row = 0;
    int m_col = 0;
    qint64 m_selStart = 1;
    qint64 m_selEnd = 1;
    QWidget *m_corner = nullptr;
    // A drag of the Folder column's border: where it started.
    bool m_folderDrag = false;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
};
