#pragma once
// Dir1: the folders of the current path as an indented list. The ancestors
// of the current folder show as open folders, the subfolders indented below
// them, sorted by name without regard to case. A double-click (or Enter)
// opens an entry.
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
    // Opens a folder (reads it). Returns false, changing nothing, when it
    // cannot be opened. Emits pathChanged() when the path changes.
    bool setPath(const QByteArray &path);
    // Shows a folder already read (a walk going back to a folder it read on
    // the way down). Same rules as setPath().
    bool setFolder(fsread::FolderPtr folder);
    int listCount() const;
    // The entry at index (see above); an empty path for an index beyond the
    // subfolders or above the root.
    QByteArray list(int index) const;
    // The subfolder entry at index 0 .. listCount()-1.
    const fsread::Entry &subfolder(int index) const;
    // The folder as last read.
    fsread::FolderPtr folder() const { return m_folder; }
    // Reads the current folder again (kept as it was if it cannot be read).
    void refresh();

    void doItemsLayout() override;

signals:
    void pathChanged();

protected:
    // A walk resets the list far more often than the window is painted: lay
    // the rows out when they are painted, so every pass shows the folder the
    // walk stands in.
    void paintEvent(QPaintEvent *event) override;

private:
    void show(fsread::FolderPtr folder);
    void openIndex(const QModelIndex &index);

    fsread::FolderPtr m_folder;
    FolderListModel *m_model;
    bool m_markPending = false;
};
