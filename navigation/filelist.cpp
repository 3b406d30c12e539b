#include "navigation/filelist.h"

#include <QAbstractListModel>
#include <QRegularExpression>

class FileListModel : public QAbstractListModel {
public:
    explicit FileListModel(FileList *list)
        : QAbstractListModel(list)
        , m_list(list)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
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
    m_path = folder->path;
    m_folder = std::move(folder);
    rematch();
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    rematch();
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
    return m_folder->files[std::size_t(m_matches[std::size_t(index)])].name;
}

const fsread::Entry &FileList::entry(int index) const
{
    return m_folder->files[std::size_t(m_matches[std::size_t(index)])];
}

void FileList::rematch()
{
    m_matches.clear();
    if (m_folder) {
        const auto &files = m_folder->files;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (matchesPattern(m_pattern, files[i].name))
                m_matches.push_back(int(i));
    }
    m_model->reset();
}

bool matchesPattern(const QString &pattern, const QByteArray &name)
{
    const QString n = QString::fromUtf8(name);
    const QStringList parts = pattern.split(QLatin1Char(';'));
    for (QString p : parts) {
        p = p.trimmed();
        if (p.isEmpty() || p == QLatin1String("*.*") || p == QLatin1String("*"))
            return true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p, QRegularExpression::UnanchoredWildcardConversion),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(n).hasMatch() && re.match(n).capturedLength() == n.size() && re.match(n).capturedStart() == 0)
            return true;
    }
    return false;
}
