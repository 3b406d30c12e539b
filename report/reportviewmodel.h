#pragma once
// The report as the grid view sees it. View row r is grid row r + 1 and view
// column c is grid column c + 1: the heading row (grid row 0) is shown by
// the horizontal header and the Folder column (grid column 0) by the
// vertical header, so both stay in view while the rest scrolls.
//
// Appended rows are announced to the view in batches by sync(), not one
// signal per row.

#include "report/reportstore.h"

#include <QAbstractTableModel>

class ReportViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportViewModel(ReportStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Announces rows appended to the store since the last call.
    void sync();
    // Removes grid rows [first, first + count) from the store and the view.
    void removeGridRows(qint64 first, qint64 count);
    // A cell of the store was rewritten.
    void cellChanged(qint64 row, int col);

private:
    ReportStore *m_store;
    int m_shown = 0; // view rows announced
};
