#pragma once
// Grid: the report grid control. Holds the report (a ReportStore) and shows
// it through a ReportViewModel. Offers the grid operations the commands use,
// in grid coordinates (row 0 the heading row, column 0 the Folder column) and
// twips for column widths.

#include "report/reportstore.h"
#include "report/reportviewmodel.h"

#include <QTableView>
#include <array>

class ReportGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kTwipsPerPixel = 15;

    explicit ReportGrid(qint64 capacity = ReportStore::kDefaultCapacity, QWidget *parent = nullptr);

    ReportStore &store() { return m_store; }
    const ReportStore &store() const { return m_store; }
    ReportViewModel *viewModel() const { return m_model; }

    qint64 rows() const { return m_store.rowCount(); }

    int colWidth(int col) const { return m_widths[std::size_t(col)]; }
    void setColWidth(int col, int twips);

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

    void removeItem(qint64 row) { removeRange(row, 1); }
    void removeRange(qint64 first, qint64 count);

    // Selection start and end rows, grid coordinates. With nothing selected
    // both are the current row of the view (the blank row at first).
    qint64 selStartRow() const;
    qint64 selEndRow() const;
    void setSelStartRow(qint64 row);
    void setSelEndRow(qint64 row);
    // Selects grid rows first..last as the user would.
    void selectRows(qint64 first, qint64 last);

    // Hands rows appended since the last flush to the view.
    void flush();
    // Flushes and redraws at once.
    void repaintNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSelectionChanged();
    void applyWidth(int col);

    ReportStore m_store;
    ReportViewModel *m_model;
    std::array<int, ReportStore::kColumns> m_widths{};
    qint64 m_row = 0;
    int m_col = 0;
    qint64 m_selStart = 1;
    qint64 m_selEnd = 1;
    QWidget *m_corner = nullptr;
};
