#include "navigation/folderlist.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QStyle>

class FolderListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setFolder(fsread::FolderPtr folder)
    {
        beginResetModel();
        m_folder = std::move(folder);
        m_ancestors.clear();
        if (m_folder) {
            QByteArray p = m_folder->path;
            for (;;) {
                m_ancestors.prepend(p);
                if (p == "/")
                    break;
                p = fsread::parentPath(p);
            }
        }
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || !m_folder)
            return 0;
        return int(m_ancestors.size() + m_folder->folders.size());
    }

    QByteArray pathAt(int row) const
    {
        if (row < m_ancestors.size())
            return m_ancestors.at(row);
        return fsread::joinPath(m_folder->path, m_folder->folders[std::size_t(row - m_ancestors.size())].name);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_folder)
            return {};
        const int row = index.row();
        const bool ancestor = row < m_ancestors.size();
        const int depth = ancestor ? row : int(m_ancestors.size());
        switch (role) {
        case Qt::DisplayRole: {
            QString name;
            if (ancestor)
                name = row == 0 ? QStringLiteral("/")
                                : QString::fromUtf8(m_ancestors.at(row).mid(m_ancestors.at(row).lastIndexOf('/') + 1));
            else
                name = QString::fromUtf8(m_folder->folders[std::size_t(row - m_ancestors.size())].name);
            return QString(depth * 2, QLatin1Char(' ')) + name;
        }
        case Qt::DecorationRole:
            return QApplication::style()->standardIcon(ancestor ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
        case Qt::ToolTipRole:
            return QString::fromUtf8(pathAt(row));
        default:
            return {};
        }
    }

    int currentRow() const { return int(m_ancestors.size()) - 1; }

private:
    fsread::FolderPtr m_folder;
    QList<QByteArray> m_ancestors;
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
    if (index.isValid())
        setPath(m_model->pathAt(index.row()));
}

void FolderList::show(fsread::FolderPtr folder)
{
    m_folder = std::move(folder);
    m_model->setFolder(m_folder);
    setCurrentIndex(m_model->index(m_model->currentRow()));
}

bool FolderList::setPath(const QByteArray &path)
{
    fsread::FolderPtr folder = fsread::readFolder(path);
    if (!folder->ok)
        return false;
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
    QByteArray p = m_folder->path;
    for (int i = -1; i > index; --i)
        p = fsread::parentPath(p);
    return p;
}

const fsread::Entry &FolderList::subfolder(int index) const
{
    return m_folder->folders[std::size_t(index)];
}

void FolderList::refresh()
{
    if (!m_folder)
        return;
    fsread::FolderPtr folder = fsread::readFolder(m_folder->path);
    if (folder->ok)
        show(std::move(folder));
}
