#pragma once
// File1: the files of one folder whose names match a pattern (see
// NamePattern), sorted like the folder list. Hidden (dot) files are listed.

#include "navigation/fsread.h"
#include "navigation/namepattern.h"

#include <QListView>

class FileListModel;

class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    QByteArray path() const { return m_path; }
    // Moves the list to a folder (reads it). A folder that cannot be read
    // shows an empty list.
    void setPath(const QByteArray &path);
    // Shows a folder already read (as the folder list just did).
    void setFolder(fsread::FolderPtr folder);
    fsread::FolderPtr folder() const { return m_folder; }
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);

    int listCount() const { return int(m_matches.size()); }
    // The name at index, or an empty name outside 0 .. listCount()-1.
    QByteArray list(int index) const;
    // The entry (name, size, date) at index 0 .. listCount()-1.
    const fsread::Entry &entry(int index) const;
    // Reads the folder again.
    void refresh();

protected:
    // Lays the rows out when they are painted (see FolderList::paintEvent).
    void paintEvent(QPaintEvent *event) override;
    // A row that shows less than its whole name shows it in a tool tip.
    bool viewportEvent(QEvent *event) override;

private:
    void rematch();

    QByteArray m_path;
    QString m_pattern = QStringLiteral("*.*");
    NamePattern m_compiled;
    fsread::FolderPtr m_folder;
    std::vector<int> m_matches; // indexes into m_folder->files
    FileListModel *m_model;
};

// Whether a file name matches a file-list pattern (compiles the pattern on
// every call; the list itself compiles it once).
bool matchesPattern(const QString &pattern, const QByteArray &name);
