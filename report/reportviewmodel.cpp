/*
 * Shows the store through Qt's table model: view rows are grid rows from 1 on, view columns grid
 * columns from 1 on, and m_shown counts the rows the view has been told of. Rows appended to the
 * store stay out of the view until sync() announces them, and removals and cell rewrites go
 * through this model so the view's notices match the store.
 */
#include "report/reportviewmodel.h"

#include "report/texts.h"

#include <algorithm>

namespace {
// A cell as the grid shows it: each control character as one "?", the same
// as the saved and printed report, so every row stays one line.
QString shown(const ReportStore &store, qint64 row, int col)
{
    return texts::shownText(store.cellView(row, col));
}
} // namespace

ReportViewModel::ReportViewModel(ReportStore *store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
    // Rows already in the store at construction count as announced.
    m_shown = int(store->rowCount() - 1);
}

int ReportViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int ReportViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ReportStore::kColumns - 1;
}

QVariant ReportViewModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return shown(*m_store, index.row() + 1, index.column() + 1);
}

QVariant ReportViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return shown(*m_store, 0, section + 1);
    return shown(*m_store, qint64(section) + 1, 0);
}

void ReportViewModel::sync()
{
    // Qt counts rows in int, so the view shows at most INT_MAX rows however many the store holds.
    const int rows = int(std::min<qint64>(m_store->rowCount() - 1, std::numeric_limits<int>::max()));
    if (rows > m_shown) {
        beginInsertRows({}, m_shown, rows - 1);
        m_shown = rows;
        endInsertRows();
    }
}

void ReportViewModel::removeGridRows(qint64 first, qint64 count)
{
    // Pending rows are announced first so the removed view range lies within rows the view knows.
    sync();
    // Grid row 0 is the header and cannot be removed here; first 2 with count 3 removes view rows
    // 1 to 3.
    first = std::max<qint64>(first, 1);
    count = std::min(count, m_store->rowCount() - first);
    if (count <= 0)
        return;
    beginRemoveRows({}, int(first - 1), int(first - 1 + count - 1));
    m_store->removeRows(first, count);
    m_shown = int(m_store->rowCount() - 1);
    endRemoveRows();
}

void ReportViewModel::cellChanged(qint64 row, int col)
{
    if (row == 0) {
        if (col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    // Rows not yet announced need no notice; sync() will bring them in with their current text.
    if (row - 1 >= m_shown)
        return;
    if (col == 0)
        emit headerDataChanged(Qt::Vertical, int(row - 1), int(row - 1));
    else
        emit dataChanged(index(int(row - 1), col - 1), index(int(row - 1), col - 1));
}
