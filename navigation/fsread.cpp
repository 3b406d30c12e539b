#include "navigation/fsread.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fsread {

QByteArray cleanPath(const QByteArray &path)
{
    QByteArray p = path;
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    if (p.isEmpty())
        p = "/";
    return p;
}

QByteArray joinPath(const QByteArray &folder, const QByteArray &name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

QByteArray parentPath(const QByteArray &path)
{
    const QByteArray p = cleanPath(path);
    const int slash = p.lastIndexOf('/');
    if (slash <= 0)
        return "/";
    return p.left(slash);
}

bool nameLess(const QByteArray &a, const QByteArray &b)
{
    const int c = QString::compare(QString::fromUtf8(a), QString::fromUtf8(b), Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return a < b;
}

FolderPtr readFolder(const QByteArray &path)
{
    auto folder = std::make_shared<Folder>();
    folder->path = cleanPath(path);
    const int fd = ::open(folder->path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        folder->error = errno;
        return folder;
    }
    struct stat self {};
    if (::fstat(fd, &self) == 0)
        folder->dev = self.st_dev;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        folder->error = errno;
        ::close(fd);
        return folder;
    }
    folder->ok = true;
    while (dirent *d = ::readdir(dir)) {
        const char *n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        Entry e;
        e.name = QByteArray(n);
        struct stat st {};
        const bool isLink = d->d_type == DT_LNK;
        e.isLink = isLink;
        if (d->d_type == DT_DIR) {
            if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0)
                e.dev = st.st_dev;
            folder->folders.push_back(std::move(e));
            continue;
        }
        const bool ok = ::fstatat(fd, n, &st, 0) == 0;
        if (d->d_type == DT_UNKNOWN) {
            struct stat lst {};
            if (::fstatat(fd, n, &lst, AT_SYMLINK_NOFOLLOW) == 0)
                e.isLink = S_ISLNK(lst.st_mode);
        }
        if (ok && S_ISDIR(st.st_mode)) {
            e.dev = st.st_dev;
            folder->folders.push_back(std::move(e));
            continue;
        }
        if (ok && !S_ISREG(st.st_mode))
            continue; // devices, pipes, sockets
        if (!ok && !e.isLink && d->d_type != DT_REG && d->d_type != DT_UNKNOWN)
            continue;
        e.statOk = ok;
        if (ok) {
            e.size = st.st_size;
            e.mtime = st.st_mtim.tv_sec;
        }
        folder->files.push_back(std::move(e));
    }
    ::closedir(dir);
    auto byName = [](const Entry &a, const Entry &b) { return nameLess(a.name, b.name); };
    std::sort(folder->folders.begin(), folder->folders.end(), byName);
    std::sort(folder->files.begin(), folder->files.end(), byName);
    return folder;
}

} // namespace fsread
