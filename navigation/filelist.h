#pragma once
// File1: the files of one folder whose names match a pattern.

#include "navigation/fsread.h"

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
    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);

    int listCount() const { return int(m_matches.size()); }
    QByteArray list(int index) const;
    const fsread::Entry &entry(int index) const;
    void refresh();

private:
    void rematch();

    QByteArray m_path;
    QString m_pattern = QStringLiteral("*.*");
    fsread::FolderPtr m_folder;
    std::vector<int> m_matches; // indexes into m_folder->files
    FileListModel *m_model;
};

// Whether a file name matches a file-list pattern: '*' and '?' against the
// whole name without regard to case; several patterns separated by ';';
// "*.*" matches every name, with or without a dot; an empty pattern matches
// every name.
bool matchesPattern(const QString &pattern, const QByteArray &name);
