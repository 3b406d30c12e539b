/*
 * Shows one folder as a list: the root, each ancestor, the folder itself, then its subfolders.
 * FolderListModel builds these rows from a read folder and the end offsets of its path's
 * components. FolderList::setFolder takes only folders read successfully, shows them, and emits
 * pathChanged when the path differs. Double-clicking or activating a row reads that row's path and
 * goes there. Marking the current folder's row waits for the next item layout, which doItemsLayout
 * runs. list() gives subfolder paths for indexes from 0 and ancestor paths for negative ones.
 */
#include "navigation/folderlist.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QStyle>

// Rows: the root, each ancestor down to the current folder (open folders,
// one step further indented each), then the subfolders one step further in.
class FolderListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setFolder(fsread::FolderPtr folder)
    {
        beginResetModel();
        m_folder = std::move(folder);
        m_ends.clear();
        if (m_folder) {
            // End offset of each component of the path ("/a/bc" -> 2, 5).
            const QByteArray &p = m_folder->path;
            // For "/a/bc", i=2 pushes 2 and i=5 pushes 5. A doubled or trailing slash adds no end,
            // and "/" gives none, so the root is then also the current row.
            for (qsizetype i = 1; i <= p.size(); ++i)
                if (i == p.size() || p[i] == '/')
                    if (p[i - 1] != '/')
                        m_ends.push_back(i);
        }
        endResetModel();
    }

    // The root plus one row per path component; the last of these is the current folder, three
    // rows for "/a/bc".
    int ancestorRows() const { return m_folder ? int(m_ends.size()) + 1 : 0; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || !m_folder)
            return 0;
        return ancestorRows() + int(m_folder->folders.size());
    }

    // Path of ancestor row level (0: the root).
    QByteArray ancestorPath(int level) const
    {
        if (level <= 0)
            return QByteArrayLiteral("/");
        // Level n keeps the path up to the end of its nth component: level 1 of "/a/bc" is "/a".
        return m_folder->path.left(m_ends[std::size_t(level - 1)]);
    }

    QByteArray pathAt(int row) const
    {
        if (row < ancestorRows())
            return ancestorPath(row);
        return fsread::joinPath(m_folder->path, m_folder->folders[std::size_t(row - ancestorRows())].name);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_folder)
            return {};
        const int row = index.row();
        const bool ancestor = row < ancestorRows();
        switch (role) {
        case Qt::DisplayRole: {
            // Subfolders sit one step deeper than the current folder, whose depth is
            // ancestorRows()-1.
            const int depth = ancestor ? row : ancestorRows();
            QByteArray name;
            if (!ancestor)
                name = m_folder->folders[std::size_t(row - ancestorRows())].name;
            else if (row == 0)
                name = QByteArrayLiteral("/");
            else {
                const qsizetype end = m_ends[std::size_t(row - 1)];
                // For row 2 of "/a/bc", end is 5, the slash before it is at 2, so start is 3 and
                // the name is "bc".
                const qsizetype start = m_folder->path.lastIndexOf('/', end - 1) + 1;
                name = m_folder->path.mid(start, end - start);
            }
            // Each depth step indents by two blanks.
            return QString(depth * 2, QLatin1Char(' ')) + QString::fromUtf8(name);
        }
        case Qt::DecorationRole:
            return ancestor ? openIcon() : closedIcon();
        case Qt::ToolTipRole:
            return QString::fromUtf8(pathAt(row));
        default:
            return {};
        }
    }

    // The current folder is the last ancestor row; without a folder this is -1.
    int currentRow() const { return ancestorRows() - 1; }

private:
    // The style's folder icons, made once (the style loads them from files).
    const QIcon &openIcon() const
    {
        // The icon is made on first use; it is mutable so the const data() can fill it.
        if (m_openIcon.isNull())
            m_openIcon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
        return m_openIcon;
    }
    const QIcon &closedIcon() const
    {
        if (m_closedIcon.isNull())
            m_closedIcon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
        return m_closedIcon;
    }

    fsread::FolderPtr m_folder;
    std::vector<qsizetype> m_ends;
    mutable QIcon m_openIcon;
    mutable QIcon m_closedIcon;
};

FolderList::FolderList(QWidget *parent)
    : QListView(parent)
    , m_model(new FolderListModel(this))
{
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setUniformItemSizes(true);
    connect(this, &QListView::doubleClicked, this, &FolderList::openIndex);
    connect(this, &QListView::activated, this, &FolderList::openIndex);
}

void FolderList::openIndex(const QModelIndex &index)
{
    // An unreadable path makes setPath return false and leaves the list unchanged.
    if (index.isValid())
        setPath(m_model->pathAt(index.row()));
}

void FolderList::show(fsread::FolderPtr folder)
{
    m_folder = std::move(folder);
    m_model->setFolder(m_folder);
    // The current folder's row is marked once the view lays its rows out:
    // marking it now would lay them out at every step of a tree walk.
    m_markPending = true;
    // A hidden view gets no paint to trigger the layout, so the layout runs now and sets the mark
    // at once.
    if (!isVisible())
        doItemsLayout();
}

void FolderList::doItemsLayout()
{
    QListView::doItemsLayout();
    if (m_markPending) {
        m_markPending = false;
        // This runs once per show(), after the rows have their geometry.
        setCurrentIndex(m_model->index(m_model->currentRow()));
    }
}

void FolderList::paintEvent(QPaintEvent *event)
{
    executeDelayedItemsLayout();
    QListView::paintEvent(event);
}

bool FolderList::setPath(const QByteArray &path)
{
    return setFolder(fsread::readFolder(path));
}

bool FolderList::setFolder(fsread::FolderPtr folder)
{
    if (!folder || !folder->ok)
        return false;
    // This is taken before show() replaces m_folder, so the comparison is against the folder shown
    // before.
    const bool changed = !m_folder || m_folder->path != folder->path;
    show(std::move(folder));
    if (changed)
        emit pathChanged();
    return true;
}

int FolderList::listCount() const
{
    return m_folder ? int(m_folder->folders.size()) : 0;
}

QByteArray FolderList::list(int index) const
{
    if (!m_folder)
        return {};
    if (index >= 0) {
        if (index >= listCount())
            return {};
        return fsread::joinPath(m_folder->path, m_folder->folders[std::size_t(index)].name);
    }
    // For "/a/bc", currentRow is 2: -1 gives "/a/bc", -3 gives "/", and -4 gives an empty name.
    const int level = m_model->currentRow() + 1 + index; // -1: the current folder
    if (level < 0)
        return {};
    return m_model->ancestorPath(level);
}

const fsread::Entry &FolderList::subfolder(int index) const
{
    // There is no range check, so index must lie within 0 .. listCount()-1.
    return m_folder->folders[std::size_t(index)];
}

void FolderList::refresh()
{
    if (!m_folder)
        return;
    fsread::FolderPtr folder = fsread::readFolder(m_folder->path);
    // If rereading fails, the old contents stay shown, and a refresh never emits pathChanged.
    if (folder->ok)
        show(std::move(folder));
}
