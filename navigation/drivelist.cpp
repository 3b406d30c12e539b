#include "navigation/drivelist.h"

#include <QFile>
#include <QSet>

#include <unistd.h>

namespace {
// File system types that are views of the kernel or helpers, not volumes.
const QSet<QByteArray> &pseudoTypes()
{
    static const QSet<QByteArray> types = {
        "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "tmpfs", "mqueue",
        "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl",
        "hugetlbfs", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs", "efivarfs",
        "selinuxfs", "ramfs", "overlay_internal", "fuse.gvfsd-fuse", "fuse.portal"};
    return types;
}

QByteArray unescapeMount(const QByteArray &s)
{
    QByteArray out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            out += char(s.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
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
    QList<DriveInfo> drives;
    QFile f(QStringLiteral("/proc/self/mounts"));
    QSet<QByteArray> seen;
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 3)
                continue;
            const QByteArray mp = unescapeMount(fields[1]);
            if (pseudoTypes().contains(fields[2]) || seen.contains(mp))
                continue;
            if (::access(mp.constData(), F_OK) != 0)
                continue;
            seen.insert(mp);
            drives.append({mp, QString::fromUtf8(unescapeMount(fields[0]))});
        }
    }
    if (!seen.contains("/"))
        drives.prepend({"/", QString()});
    std::stable_sort(drives.begin(), drives.end(), [](const DriveInfo &a, const DriveInfo &b) {
        return (a.mountPoint == "/") > (b.mountPoint == "/");
    });
    return drives;
}

void DriveList::setDrives(const QList<DriveInfo> &drives)
{
    m_filling = true;
    clear();
    m_drives = drives;
    for (const DriveInfo &d : drives) {
        const QString mp = QString::fromUtf8(d.mountPoint);
        addItem(d.volumeName.isEmpty() ? mp : QStringLiteral("%1 [%2]").arg(mp, d.volumeName));
    }
    m_index = drives.isEmpty() ? -1 : 0;
    setCurrentIndex(m_index);
    m_filling = false;
}

QByteArray DriveList::drive() const
{
    return m_index >= 0 && m_index < m_drives.size() ? m_drives[m_index].mountPoint : QByteArray();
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

void DriveList::onIndexChanged(int index)
{
    if (m_filling || index == m_index)
        return;
    m_index = index;
    emit driveChanged();
}

QByteArray DriveList::driveOf(const QByteArray &path) const
{
    QByteArray best;
    for (const DriveInfo &d : m_drives) {
        const QByteArray &mp = d.mountPoint;
        const bool under = mp == "/" || path == mp || path.startsWith(mp + '/');
        if (under && mp.size() > best.size())
            best = mp;
    }
    return best;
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
