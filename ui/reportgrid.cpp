#include "ui/reportgrid.h"

#include "report/texts.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>

namespace {
// A fixed cell: button face with a raised edge and the text from two pixels
// in, clipped to the cell. Headers and the corner share it, so the heading
// row reads as one row and narrow columns lose no more room than needed.
void paintFixedCell(QPainter *p, const QRect &r, const QString &text, const QPalette &pal)
{
    p->save();
    p->setClipRect(r);
    p->fillRect(r, pal.color(QPalette::Button));
    p->setPen(pal.color(QPalette::Light));
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(pal.color(QPalette::Dark));
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->setPen(pal.color(QPalette::ButtonText));
    p->drawText(r.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    p->restore();
}

class GridHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

    // The Folder column's header has the fixed width the grid gives it, so
    // its size hint need not measure the folder paths of many rows, as Qt
    // would do every time rows are added.
    QSize sizeHint() const override
    {
        if (orientation() == Qt::Vertical)
            return QSize(minimumWidth(), defaultSectionSize());
        return QHeaderView::sizeHint();
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid() || !model())
            return;
        paintFixedCell(painter, rect, model()->headerData(logicalIndex, orientation()).toString(), palette());
    }
};
} // namespace

ReportGrid::ReportGrid(qint64 capacity, QWidget *parent)
    : QTableView(parent)
    , m_store(capacity)
    , m_model(new ReportViewModel(&m_store, this))
{
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setModel(m_model);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ContiguousSelection);
    setEditTriggers(NoEditTriggers);
    // Tab leaves the grid for the next control instead of moving the cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(qMax(15, fontMetrics().height() + 2));
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setTextElideMode(Qt::ElideNone);
    // The corner above the Folder column carries that column's heading.
    if (auto *corner = findChild<QAbstractButton *>()) {
        m_corner = corner;
        corner->installEventFilter(this);
    }
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReportGrid::onSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ReportGrid::onSelectionChanged);
    for (int c = 0; c < ReportStore::kColumns; ++c)
        applyWidth(c);
}

void ReportGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= ReportStore::kColumns)
        return;
    m_widths[std::size_t(col)] = twips;
    applyWidth(col);
}

void ReportGrid::applyWidth(int col)
{
    const int px = (m_widths[std::size_t(col)] + kTwipsPerPixel / 2) / kTwipsPerPixel;
    if (col == 0) {
        verticalHeader()->setFixedWidth(px);
        updateGeometries();
    } else {
        horizontalHeader()->resizeSection(col - 1, px);
    }
}

void ReportGrid::setCurrentCell(qint64 row, int col)
{
    m_row = row;
    m_col = col;
}

void ReportGrid::setText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    m_store.setCell(m_row, m_col, texts::bytesView(bytes));
    m_model->cellChanged(m_row, m_col);
    if (m_row == 0 && m_col == 0 && m_corner)
        m_corner->update();
}

void ReportGrid::removeRange(qint64 first, qint64 count)
{
    m_model->removeGridRows(first, count);
    onSelectionChanged();
}

qint64 ReportGrid::selStartRow() const
{
    return m_selStart;
}

qint64 ReportGrid::selEndRow() const
{
    return m_selEnd;
}

void ReportGrid::setSelStartRow(qint64 row)
{
    m_selStart = row;
}

void ReportGrid::setSelEndRow(qint64 row)
{
    m_selEnd = row;
}

void ReportGrid::selectRows(qint64 first, qint64 last)
{
    flush();
    const QModelIndex a = m_model->index(int(first - 1), 0);
    const QModelIndex b = m_model->index(int(last - 1), m_model->columnCount() - 1);
    selectionModel()->setCurrentIndex(a, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_selStart = first;
    m_selEnd = last;
}

void ReportGrid::onSelectionChanged()
{
    // From the selection's ranges, not its rows: a selection of a million
    // rows is a single range.
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        const QModelIndex cur = selectionModel()->currentIndex();
        m_selStart = m_selEnd = cur.isValid() ? cur.row() + 1 : 1;
        return;
    }
    int lo = selection.first().top(), hi = selection.first().bottom();
    for (const QItemSelectionRange &range : selection) {
        lo = qMin(lo, range.top());
        hi = qMax(hi, range.bottom());
    }
    m_selStart = lo + 1;
    m_selEnd = hi + 1;
}

void ReportGrid::flush()
{
    m_model->sync();
}

void ReportGrid::repaintNow()
{
    flush();
    viewport()->repaint();
}

bool ReportGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_corner && event->type() == QEvent::Paint) {
        // The corner above the Folder column shows that column's heading,
        // drawn like the other headings (the button itself is disabled so a
        // click on it does not select the whole report).
        QPainter painter(m_corner);
        paintFixedCell(&painter, m_corner->rect(), m_store.cellText(0, 0), palette());
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
