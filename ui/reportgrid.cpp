#include "ui/reportgrid.h"

#include "report/texts.h"
#include "ui/celltips.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace {
// Where a fixed cell's text goes: two pixels in from the left, one from the
// right.
QRect textRect(const QRect &cell)
{
    return cell.adjusted(2, 0, -1, 0);
}

// A fixed cell: button face with a raised edge and the text from two pixels
// in, clipped to the cell. Headers and the corner share it, so the heading
// row reads as one row and narrow columns lose no more room than needed. A
// selected row's Folder column cell is drawn highlighted, as the row's other
// cells are.
void paintFixedCell(QPainter *p, const QRect &r, const QString &text, const QPalette &pal,
                    QPalette::ColorGroup highlight = QPalette::NColorGroups)
{
    const bool selected = highlight != QPalette::NColorGroups;
    p->save();
    p->setClipRect(r);
    p->fillRect(r, selected ? pal.color(highlight, QPalette::Highlight) : pal.color(QPalette::Button));
    p->setPen(pal.color(QPalette::Light));
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(pal.color(QPalette::Dark));
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->setPen(selected ? pal.color(highlight, QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
    p->drawText(textRect(r), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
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

    QRect sectionRect(int logicalIndex) const
    {
        const int pos = sectionViewportPosition(logicalIndex);
        if (orientation() == Qt::Horizontal)
            return QRect(pos, 0, sectionSize(logicalIndex), viewport()->height());
        return QRect(0, pos, viewport()->width(), sectionSize(logicalIndex));
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid() || !model())
            return;
        QPalette::ColorGroup highlight = QPalette::NColorGroups;
        if (orientation() == Qt::Vertical && selectionModel()
            && selectionModel()->isRowSelected(logicalIndex, rootIndex())) {
            // The colour group the cells of the row are highlighted in.
            highlight = !isEnabled() ? QPalette::Disabled : isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        }
        paintFixedCell(painter, rect, model()->headerData(logicalIndex, orientation()).toString(), palette(),
                       highlight);
    }

    bool viewportEvent(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QHeaderView::viewportEvent(event);
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = logicalIndexAt(help->pos());
        if (index < 0 || !model()) {
            QToolTip::hideText();
            return true;
        }
        const QString text = model()->headerData(index, orientation()).toString();
        celltips::answer(help, viewport(), textRect(sectionRect(index)), viewport()->rect(),
                         fontMetrics().horizontalAdvance(text), text);
        return true;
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
    // Every pixel of every column can be brought into view beside the
    // Folder column, and the scroll range ends where the last column ends.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // Tab leaves the grid for the next control instead of moving the cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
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
        corner->setMouseTracking(true);
    }
    // The Folder column's border is dragged on the corner, on the Folder
    // column and on the left edge of the heading row; rows are selected on
    // the Folder column as on the rest of the row.
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->viewport()->installEventFilter(this);
        header->viewport()->setMouseTracking(true);
    }
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int) {
        if (!m_applyingWidth)
            m_userSized[std::size_t(section + 1)] = true;
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ReportGrid::onSelectionChanged);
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
    bool &userSized = m_userSized[std::size_t(col)];
    if (userSized && shownWidth(col) > px)
        return; // the user's wider column stands
    userSized = false;
    showWidth(col, px);
}

int ReportGrid::shownWidth(int col) const
{
    if (col == 0)
        return verticalHeader()->width();
    return horizontalHeader()->sectionSize(col - 1);
}

void ReportGrid::setShownWidth(int col, int px)
{
    if (col < 0 || col >= ReportStore::kColumns)
        return;
    if (col == 0) {
        int widest = width() - 2 * frameWidth() - kMinCellsWidth;
        if (verticalScrollBar()->isVisible())
            widest -= verticalScrollBar()->width();
        px = qBound(kMinFolderWidth, px, qMax(kMinFolderWidth, widest));
    } else {
        px = qMax(px, horizontalHeader()->minimumSectionSize());
    }
    m_userSized[std::size_t(col)] = true;
    showWidth(col, px);
}

void ReportGrid::showWidth(int col, int px)
{
    m_applyingWidth = true;
    if (col == 0) {
        verticalHeader()->setFixedWidth(px);
        updateGeometries();
        if (m_corner)
            m_corner->update();
    } else {
        horizontalHeader()->resizeSection(col - 1, px);
    }
    m_applyingWidth = false;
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
    const qint64 keep = m_selStart;
    // The view would carry a large selection through the removal at far
    // more cost than the removal itself: the selection goes first, and the
    // row at its first index is selected afterwards.
    m_settingSelection = true;
    clearSelection();
    m_model->removeGridRows(first, count);
    m_settingSelection = false;
    const qint64 lastRow = rows() - 1;
    if (lastRow < 2) {
        showSelection(1, 0); // nothing is left to select
        m_selStart = m_selEnd = 1;
        return;
    }
    const qint64 row = qMin(keep, lastRow);
    showSelection(row, row);
}

void ReportGrid::setSelStartRow(qint64 row)
{
    showSelection(row, m_selEnd);
}

void ReportGrid::setSelEndRow(qint64 row)
{
    showSelection(m_selStart, row);
}

void ReportGrid::selectRows(qint64 first, qint64 last)
{
    showSelection(first, last);
}

void ReportGrid::showSelection(qint64 first, qint64 last)
{
    flush();
    m_settingSelection = true;
    const qint64 viewRows = m_model->rowCount();
    if (first >= 1 && first <= last && last - 1 < viewRows) {
        const QModelIndex a = m_model->index(int(first - 1), 0);
        const QModelIndex b = m_model->index(int(last - 1), m_model->columnCount() - 1);
        selectionModel()->setCurrentIndex(a, QItemSelectionModel::NoUpdate);
        selectionModel()->select(QItemSelection(a, b),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        clearSelection();
    }
    m_settingSelection = false;
    m_selStart = first;
    m_selEnd = last;
    verticalHeader()->viewport()->update();
}

void ReportGrid::onSelectionChanged()
{
    verticalHeader()->viewport()->update();
    if (m_settingSelection)
        return;
    // From the selection's ranges, not its rows: a selection of a million
    // rows is a single range.
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        m_selStart = m_selEnd = 1;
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

void ReportGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int left = columnViewportPosition(index.column());
    const bool partlyInView = left < viewport()->width() && left + columnWidth(index.column()) > 0;
    const int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (partlyInView)
        horizontalScrollBar()->setValue(across);
}

bool ReportGrid::onFolderBorder(QObject *watched, const QPoint &pos) const
{
    const int grip = qMax(4, style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this));
    if (watched == m_corner)
        return pos.x() >= m_corner->width() - grip;
    if (watched == verticalHeader()->viewport())
        return pos.x() >= verticalHeader()->viewport()->width() - grip;
    if (watched == horizontalHeader()->viewport())
        return pos.x() < grip;
    return false;
}

bool ReportGrid::folderBorderEvent(QWidget *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_folderDrag) {
            setShownWidth(0, m_dragStartWidth + int(mouse->globalPosition().x()) - m_dragStartX);
            return true;
        }
        if (mouse->buttons() == Qt::NoButton) {
            // The resize pointer over the border, the header's own elsewhere.
            if (onFolderBorder(watched, mouse->position().toPoint()))
                watched->setCursor(Qt::SplitHCursor);
            else if (watched->testAttribute(Qt::WA_SetCursor))
                watched->unsetCursor();
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !onFolderBorder(watched, mouse->position().toPoint()))
            return false;
        m_folderDrag = true;
        m_dragStartX = int(mouse->globalPosition().x());
        m_dragStartWidth = shownWidth(0);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_folderDrag)
            return false;
        m_folderDrag = false;
        return true;
    case QEvent::Leave:
        if (!m_folderDrag && watched->testAttribute(Qt::WA_SetCursor))
            watched->unsetCursor();
        return false;
    default:
        return false;
    }
}

void ReportGrid::forwardToRow(QMouseEvent *event)
{
    // The same event on the row's cells, at a point of them that is in view
    // (midway along the cells in view, clear of the edges where a drag
    // would scroll sideways), so a click, shift-click or drag selects as it
    // does there.
    const QPoint at = viewport()->mapFromGlobal(event->globalPosition().toPoint());
    const int cellsInView = qMin(viewport()->width(), horizontalHeader()->length() - horizontalHeader()->offset());
    const QPoint pos(qMax(0, cellsInView / 2), at.y());
    QMouseEvent forwarded(event->type(), QPointF(pos), QPointF(viewport()->mapTo(window(), pos)),
                          QPointF(viewport()->mapToGlobal(pos)), event->button(), event->buttons(),
                          event->modifiers(), event->pointingDevice());
    if (event->type() == QEvent::MouseButtonPress)
        setFocus(Qt::MouseFocusReason);
    QCoreApplication::sendEvent(viewport(), &forwarded);
}

bool ReportGrid::eventFilter(QObject *watched, QEvent *event)
{
    const bool header = watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport();
    if ((watched == m_corner || header) && folderBorderEvent(static_cast<QWidget *>(watched), event))
        return true;

    if (watched == verticalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (event->type() != QEvent::MouseMove || mouse->buttons() != Qt::NoButton)
                forwardToRow(mouse);
            return true;
        }
        default:
            break;
        }
    }

    if (watched == m_corner) {
        if (event->type() == QEvent::Paint) {
            // The corner above the Folder column shows that column's
            // heading, drawn like the other headings (the button itself is
            // disabled so a click on it does not select the whole report).
            QPainter painter(m_corner);
            paintFixedCell(&painter, m_corner->rect(), m_store.cellText(0, 0), palette());
            return true;
        }
        if (event->type() == QEvent::ToolTip) {
            const QString heading = m_store.cellText(0, 0);
            celltips::answer(static_cast<QHelpEvent *>(event), m_corner, textRect(m_corner->rect()),
                             m_corner->rect(), m_corner->fontMetrics().horizontalAdvance(heading), heading);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

bool ReportGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        celltips::answerForItem(static_cast<QHelpEvent *>(event), this, option);
        return true;
    }
    return QTableView::viewportEvent(event);
}

void ReportGrid::changeEvent(QEvent *event)
{
    // The Folder column's highlight follows the cells' when the window
    // becomes active or inactive.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        verticalHeader()->viewport()->update();
    QTableView::changeEvent(event);
}
