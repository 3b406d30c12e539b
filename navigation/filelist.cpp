/*
 * Keeps the folder last read and the indexes of its files whose names the compiled pattern
 * matches. The model reads names through those indexes, so each change of folder or pattern runs
 * rematch, which resets the model around the rebuild. After setFolder the folder is never null,
 * because a null one is replaced by an empty folder. Painting and tool tips first lay out any
 * pending rows.
 */
#include "navigation/filelist.h"
#include "report/texts.h"
#include "ui/celltips.h"

#include <QAbstractListModel>
#include <QHelpEvent>

class FileListModel : public QAbstractListModel {
public:
    explicit FileListModel(FileList *list)
        : QAbstractListModel(list)
        , m_list(list)
    {
    }
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The list is flat, so only the invisible root has rows, one per match.
        return parent.isValid() ? 0 : m_list->listCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid())
            return QString::fromUtf8(m_list->list(index.row()));
        return {};
    }

private:
    FileList *m_list;
};

FileList::FileList(QWidget *parent)
    : QListView(parent)
    , m_compiled(m_pattern)
    , m_model(new FileListModel(this))
{
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setUniformItemSizes(true);
}

void FileList::setPath(const QByteArray &path)
{
    setFolder(fsread::readFolder(path));
}

void FileList::setFolder(fsread::FolderPtr folder)
{
    if (!folder)
        folder = std::make_shared<const fsread::Folder>();
    // The path is copied before the pointer is moved away.
    m_path = folder->path;
    m_folder = std::move(folder);
    rematch();
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    m_compiled = NamePattern(pattern);
    rematch();
}

void FileList::paintEvent(QPaintEvent *event)
{
    executeDelayedItemsLayout();
    QListView::paintEvent(event);
}

bool FileList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        executeDelayedItemsLayout();
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // Returning true ends the tool tip event here, so QListView does not show its own tip.
        celltips::answerForItem(static_cast<QHelpEvent *>(event), this, option);
        return true;
    }
    return QListView::viewportEvent(event);
}

void FileList::refresh()
{
    if (!m_path.isEmpty())
        setPath(m_path);
}

QByteArray FileList::list(int index) const
{
    if (index < 0 || index >= listCount())
        return {};
    // A row index maps through m_matches to its place in the folder's files.
    return m_folder->files[std::size_t(m_matches[std::size_t(index)])].name;
}

const fsread::Entry &FileList::entry(int index) const
{
    // There is no range check, so the caller must keep index within 0 .. listCount()-1.
    return m_folder->files[std::size_t(m_matches[std::size_t(index)])];
}

void FileList::rematch()
{
    // The reset brackets the whole rebuild, so a view never reads rows while m_matches is half
    // built.
    m_model->beginReset();
    m_matches.clear();
    if (m_folder) {
        const auto &files = m_folder->files;
        m_matches.reserve(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const QByteArray &n = files[i].name;
            if (m_compiled.matches(texts::bytesView(n)))
                m_matches.push_back(int(i));
        }
    }
    m_model->endReset();
}

bool matchesPattern(const QString &pattern, const QByteArray &name)
{
    return NamePattern(pattern).matches(texts::bytesView(name));
}
