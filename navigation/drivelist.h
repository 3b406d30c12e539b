#pragma once
// Drive1: the mounted volumes that hold real file systems, the root first,
// each shown as its mount point and volume name. Keeps a current folder per
// drive: the folder the lists last showed on it, its root until then.

#include <QByteArray>
#include <QComboBox>
#include <QHash>

struct DriveInfo {
    QByteArray mountPoint;
    QString volumeName;
};

class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent = nullptr);

    // The mounted volumes as read from the system (root first).
    static QList<DriveInfo> mountedDrives();
    // The same from the text of a mount table (/proc/self/mounts form) and a
    // map from device path to volume label.
    static QList<DriveInfo> drivesFromMountTable(const QByteArray &table,
                                                 const QHash<QByteArray, QString> &labels = {});

    // The drive the list shows.
    QByteArray drive() const;
    // Selects a drive (by mount point). Emits driveChanged() when it changes.
    void setDrive(const QByteArray &mountPoint);
    // Shows a drive (by mount point) without running the drive change: the
    // lists are put there by whoever calls this. Any later choice of another
    // drive runs the change.
    void showDrive(const QByteArray &mountPoint);
    // The listed drive that holds path (longest mount point that prefixes it).
    QByteArray driveOf(const QByteArray &path) const;

    // The current folder kept for a drive (its root until set).
    QByteArray currentFolder(const QByteArray &mountPoint) const;
    // Records path as the current folder of the drive that holds it.
    void setCurrentFolder(const QByteArray &path);

    // Replaces the listed drives (tests use this with a fixture).
    void setDrives(const QList<DriveInfo> &drives);
    const QList<DriveInfo> &drives() const { return m_drives; }

signals:
    void driveChanged();

private:
    void onIndexChanged(int index);

    QList<DriveInfo> m_drives;
    QHash<QByteArray, QByteArray> m_current;
    bool m_quiet = false; // the index changes without a drive change

};
