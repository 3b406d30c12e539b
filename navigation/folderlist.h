#pragma once
// Dir1: the folders of the current path as an indented list. The ancestors
// of the current folder show as open folders, the subfolders indented below.
// Entries by index: 0 .. listCount()-1 are the full paths of the subfolders;
// -1 is the current folder, -2 its parent, and so on up to the root.

#include "navigation/fsread.h"

#include <QListView>

class FolderListModel;

class FolderList : public QListView {
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    QByteArray path() const { return m_folder ? m_folder->path : QByteArray(); }
    // Opens a folder. Returns false, changing nothing, when it cannot be
    // opened. Emits pathChanged() when the path changes.
    bool setPath(const QByteArray &path);
    int listCount() const;
    QByteArray list(int index) const;
    // The subfolder entry at index 0 .. listCount()-1.
    const fsread::Entry &subfolder(int index) const;
    // The folder as last read.
    fsread::FolderPtr folder() const { return m_folder; }
    // Reads the current folder again.
    void refresh();

signals:
    void pathChanged();

private:
    void show(fsread::FolderPtr folder);
    void openIndex(const QModelIndex &index);

    fsread::FolderPtr m_folder;
    FolderListModel *m_model;
};
