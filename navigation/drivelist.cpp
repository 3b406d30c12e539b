#include "navigation/drivelist.h"

#include <QFile>
#include <QSet>

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// File system types that are views of the kernel, memory or helpers, not
// volumes that hold files of their own.
bool isPseudoType(const QByteArray &type)
{
    static const QSet<QByteArray> types = {
        "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "tmpfs", "mqueue",
        "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl",
        "hugetlbfs", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs", "efivarfs",
        "selinuxfs", "ramfs", "nfsd", "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs",
        "squashfs", "tracefs", "devfs", "usbfs"};
    return types.contains(type);
}

// Network file systems: listed without looking at them, so a server that
// does not answer cannot hold up the start of the program.
bool isNetworkType(const QByteArray &type)
{
    static const QSet<QByteArray> types = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "ceph", "glusterfs",
                                           "fuse.sshfs", "afs", "fuse.glusterfs"};
    return types.contains(type);
}

// Undoes the escapes of the system's name tables: a backslash, a marker
// (none in the mount table, "x" in the label links) and a byte written in
// digits of the given base ("\040" and "\x20" both stand for a blank).
QByteArray unescape(const QByteArray &s, const QByteArray &marker, int digits, int base)
{
    QByteArray out;
    out.reserve(s.size());
    const qsizetype escape = 1 + marker.size() + digits;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + escape <= s.size() && s.mid(i + 1, marker.size()) == marker) {
            bool ok = false;
            const int v = s.mid(i + 1 + marker.size(), digits).toInt(&ok, base);
            if (ok) {
                out += char(v);
                i += escape - 1;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

QByteArray unescapeMount(const QByteArray &s)
{
    return unescape(s, QByteArray(), 3, 8);
}

QByteArray unescapeLabel(const QByteArray &s)
{
    return unescape(s, QByteArrayLiteral("x"), 2, 16);
}

QHash<QByteArray, QString> volumeLabels()
{
    QHash<QByteArray, QString> labels;
    const char *const folder = "/dev/disk/by-label";
    DIR *dir = ::opendir(folder);
    if (!dir)
        return labels;
    while (dirent *d = ::readdir(dir)) {
        if (d->d_name[0] == '.')
            continue;
        const QByteArray link = QByteArray(folder) + '/' + d->d_name;
        char real[PATH_MAX];
        if (::realpath(link.constData(), real))
            labels.insert(QByteArray(real), QString::fromUtf8(unescapeLabel(QByteArray(d->d_name))));
    }
    ::closedir(dir);
    return labels;
}

bool under(const QByteArray &path, const QByteArray &mountPoint)
{
    if (mountPoint == "/")
        return path.startsWith('/');
    return path.startsWith(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}
} // namespace

DriveList::DriveList(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::onIndexChanged);
    setDrives(mountedDrives());
}

QList<DriveInfo> DriveList::mountedDrives()
{
    QFile f(QStringLiteral("/proc/self/mounts"));
    QByteArray table;
    if (f.open(QIODevice::ReadOnly))
        table = f.readAll();
    return drivesFromMountTable(table, volumeLabels());
}

QList<DriveInfo> DriveList::drivesFromMountTable(const QByteArray &table, const QHash<QByteArray, QString> &labels)
{
    // A later mount on the same place hides an earlier one: the last wins.
    struct Mount {
        QByteArray point, source, type;
    };
    QList<Mount> mounts;
    QHash<QByteArray, qsizetype> byPoint;
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        Mount m{unescapeMount(fields[1]), unescapeMount(fields[0]), fields[2]};
        const auto it = byPoint.constFind(m.point);
        if (it != byPoint.constEnd()) {
            mounts[*it] = m;
        } else {
            byPoint.insert(m.point, mounts.size());
            mounts.append(m);
        }
    }

    QList<DriveInfo> drives;
    bool haveRoot = false;
    for (const Mount &m : mounts) {
        if (m.point.isEmpty() || m.point[0] != '/')
            continue;
        if (m.point == "/") {
            haveRoot = true;
        } else {
            if (isPseudoType(m.type))
                continue;
            // Views of the kernel live below these, whatever their type.
            if (under(m.point, "/proc") || under(m.point, "/sys") || under(m.point, "/dev") || under(m.point, "/run"))
                continue;
            if (!isNetworkType(m.type)) {
                // Single files mounted into place are not volumes.
                struct stat st {};
                if (::fstatat(AT_FDCWD, m.point.constData(), &st, AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW) != 0
                    || !S_ISDIR(st.st_mode))
                    continue;
            }
        }
        QString name = labels.value(m.source);
        if (name.isEmpty() && isNetworkType(m.type))
            name = QString::fromUtf8(m.source);
        DriveInfo d{m.point, name};
        if (m.point == "/")
            drives.prepend(d);
        else
            drives.append(d);
    }
    if (!haveRoot)
        drives.prepend({"/", QString()});
    return drives;
}

void DriveList::setDrives(const QList<DriveInfo> &drives)
{
    m_quiet = true;
    clear();
    m_drives = drives;
    for (const DriveInfo &d : drives) {
        const QString mp = QString::fromUtf8(d.mountPoint);
        addItem(d.volumeName.isEmpty() ? mp : QStringLiteral("%1 [%2]").arg(mp, d.volumeName));
    }
    setCurrentIndex(drives.isEmpty() ? -1 : 0);
    m_quiet = false;
}

QByteArray DriveList::drive() const
{
    // The shown item is the one truth: whatever moved it, a choice of any
    // other item is a change.
    const int index = currentIndex();
    return index >= 0 && index < m_drives.size() ? m_drives[index].mountPoint : QByteArray();
}

void DriveList::setDrive(const QByteArray &mountPoint)
{
    for (int i = 0; i < m_drives.size(); ++i) {
        if (m_drives[i].mountPoint == mountPoint) {
            setCurrentIndex(i);
            return;
        }
    }
}

void DriveList::showDrive(const QByteArray &mountPoint)
{
    m_quiet = true;
    setDrive(mountPoint);
    m_quiet = false;
}

void DriveList::onIndexChanged(int)
{
    // The combo box reports only real changes of its shown item.
    if (!m_quiet)
        emit driveChanged();
}

QByteArray DriveList::driveOf(const QByteArray &path) const
{
    const DriveInfo *best = nullptr;
    for (const DriveInfo &d : m_drives)
        if (under(path, d.mountPoint) && (!best || d.mountPoint.size() > best->mountPoint.size()))
            best = &d;
    return best ? best->mountPoint : QByteArray();
}

QByteArray DriveList::currentFolder(const QByteArray &mountPoint) const
{
    return m_current.value(mountPoint, mountPoint);
}

void DriveList::setCurrentFolder(const QByteArray &path)
{
    const QByteArray d = driveOf(path);
    if (!d.isEmpty())
        m_current.insert(d, path);
}
