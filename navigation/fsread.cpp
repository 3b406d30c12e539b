#include "navigation/fsread.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fsread {
namespace {
BeforeStatHook &beforeStatHook()
{
    static BeforeStatHook hook;
    return hook;
}

inline unsigned char foldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

int compareUnicode(std::string_view a, std::string_view b)
{
    const QString qa = QString::fromUtf8(a.data(), qsizetype(a.size()));
    const QString qb = QString::fromUtf8(b.data(), qsizetype(b.size()));
    return QString::compare(qa, qb, Qt::CaseInsensitive);
}

void keepStat(Entry &e, const struct stat &st)
{
    e.statOk = true;
    e.size = st.st_size;
    e.mtime = st.st_mtim.tv_sec;
}
} // namespace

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
    QByteArray out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder).append('/').append(name);
    return out;
}

QByteArray parentPath(const QByteArray &path)
{
    const QByteArray p = cleanPath(path);
    const qsizetype slash = p.lastIndexOf('/');
    if (slash <= 0)
        return "/";
    return p.left(slash);
}

int compareNames(std::string_view a, std::string_view b)
{
    // Letters of plain ASCII fold here; the first byte outside ASCII hands
    // the rest of both names to Unicode case folding. The parts compared so
    // far are ASCII, so both rests start on a character boundary.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if ((ca | cb) & 0x80)
            return compareUnicode(a.substr(i), b.substr(i));
        if (ca == cb)
            continue;
        const unsigned char fa = foldAscii(ca), fb = foldAscii(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool nameLess(const QByteArray &a, const QByteArray &b)
{
    const std::string_view va(a.constData(), std::size_t(a.size()));
    const std::string_view vb(b.constData(), std::size_t(b.size()));
    const int c = compareNames(va, vb);
    if (c != 0)
        return c < 0;
    return va < vb;
}

void setBeforeStatHook(BeforeStatHook hook)
{
    beforeStatHook() = std::move(hook);
}

FolderPtr readFolder(const QByteArray &path, const std::atomic<bool> *cancel)
{
    const QByteArray clean = cleanPath(path);
    const int fd = ::open(clean.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        auto folder = std::make_shared<Folder>();
        folder->path = clean;
        folder->error = errno;
        return folder;
    }
    FolderPtr folder = readFolderAt(fd, clean, cancel);
    ::close(fd);
    return folder;
}

int openSubfolder(int parentFd, const Entry &sub, int *error)
{
    const int fd = ::openat(parentFd, sub.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link put in the folder's place fails here (ELOOP or ENOTDIR).
        *error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != sub.dev || st.st_ino != sub.ino) {
        ::close(fd);
        *error = kChanged;
        return -1;
    }
    return fd;
}

QString errorText(int error)
{
    if (error == kChanged)
        return QStringLiteral("it was replaced while the folder above it was read");
    return QString::fromLocal8Bit(std::strerror(error));
}

namespace {
// Names gathered while a folder is read, in chunks that never move, kept
// from one read to the next.
class NameScratch {
public:
    void clear()
    {
        m_chunk = 0;
        m_used = 0;
        m_total = 0;
    }
    // A copy of the name (with its NUL) that stays put until clear().
    QByteArray add(const char *name)
    {
        const std::size_t n = std::strlen(name) + 1;
        if (m_chunk >= m_chunks.size() || m_used + n > chunkSize(m_chunk)) {
            if (m_chunk < m_chunks.size())
                ++m_chunk;
            m_used = 0;
            while (m_chunk < m_chunks.size() && n > chunkSize(m_chunk))
                ++m_chunk;
            if (m_chunk >= m_chunks.size())
                m_chunks.emplace_back(std::max(kChunk, n));
        }
        char *p = m_chunks[m_chunk].bytes.get() + m_used;
        std::memcpy(p, name, n);
        m_used += n;
        m_total += n;
        return QByteArray::fromRawData(p, qsizetype(n - 1));
    }
    std::size_t total() const { return m_total; }
    // Lets go of the room a very large folder needed.
    void trim()
    {
        if (m_chunks.size() > 4)
            m_chunks.erase(m_chunks.begin() + 1, m_chunks.end());
    }

private:
    static constexpr std::size_t kChunk = 64 * 1024;
    struct Chunk {
        explicit Chunk(std::size_t size)
            : bytes(new char[size])
            , size(size)
        {
        }
        std::unique_ptr<char[]> bytes;
        std::size_t size;
    };
    std::size_t chunkSize(std::size_t i) const { return m_chunks[i].size; }

    std::vector<Chunk> m_chunks;
    std::size_t m_chunk = 0;
    std::size_t m_used = 0;
    std::size_t m_total = 0;
};

// Moves the names of the entries into the folder's own block.
void keepNames(Folder &folder, std::size_t total)
{
    folder.nameBytes.reset(new char[std::max<std::size_t>(total, 1)]);
    char *p = folder.nameBytes.get();
    for (std::vector<Entry> *list : {&folder.folders, &folder.files})
        for (Entry &e : *list) {
            const std::size_t n = std::size_t(e.name.size()) + 1;
            std::memcpy(p, e.name.constData(), n);
            e.name = QByteArray::fromRawData(p, qsizetype(n - 1));
            p += n;
        }
}

// One record of the kernel's folder listing.
struct KernelEntry {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};
} // namespace

FolderPtr readFolderAt(int fd, const QByteArray &path, const std::atomic<bool> *cancel)
{
    auto folder = std::make_shared<Folder>();
    folder->path = cleanPath(path);
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        folder->error = errno;
        return folder;
    }
    folder->dev = self.st_dev;
    folder->ino = self.st_ino;
    // Entries are gathered in vectors kept from one read to the next, then
    // moved into the folder in one allocation each: a walk reads thousands
    // of folders and would otherwise grow two vectors step by step for each.
    static thread_local std::vector<Entry> files;
    static thread_local std::vector<Entry> folders;
    static thread_local std::unique_ptr<char[]> buffer;
    static thread_local NameScratch names;
    constexpr std::size_t kBuffer = 64 * 1024;
    if (!buffer)
        buffer.reset(new char[kBuffer]);
    files.clear();
    folders.clear();
    names.clear();
    const BeforeStatHook &hook = beforeStatHook();
    bool first = true;
    const auto cancelled = [cancel, &folder] {
        if (!cancel || !cancel->load(std::memory_order_relaxed))
            return false;
        folder->error = ECANCELED;
        return true;
    };
    for (;;) {
        if (cancelled())
            return folder;
        const long got = ::syscall(SYS_getdents64, fd, buffer.get(), kBuffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && first) {
            folder->error = errno;
            return folder;
        }
        first = false;
        if (got <= 0)
            break; // the end, or an error part-way: keep what was read
        for (long pos = 0; pos < got;) {
            const auto *d = reinterpret_cast<const KernelEntry *>(buffer.get() + pos);
            pos += d->reclen;
            const char *n = d->name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            unsigned char type = d->type;
            if (type != DT_DIR && type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
                continue; // devices, pipes, sockets
            if (cancelled())
                return folder;
            if (hook)
                hook(fd, n);
            Entry e;
            e.name = names.add(n);
            struct stat st {};
            if (type == DT_UNKNOWN) {
                // File systems that do not give the type: look at the entry itself.
                if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    files.push_back(std::move(e)); // gone or unreadable: "error"
                    continue;
                }
                if (S_ISDIR(st.st_mode)) {
                    e.dev = st.st_dev;
                    e.ino = st.st_ino;
                    folders.push_back(std::move(e));
                    continue;
                }
                if (S_ISREG(st.st_mode)) {
                    keepStat(e, st);
                    files.push_back(std::move(e));
                    continue;
                }
                if (!S_ISLNK(st.st_mode))
                    continue;
                type = DT_LNK;
            }
            if (type == DT_DIR) {
                if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                    e.dev = st.st_dev;
                    e.ino = st.st_ino;
                }
                folders.push_back(std::move(e));
                continue;
            }
            // A file, or a link: size and date of what it points to.
            e.isLink = type == DT_LNK;
            if (::fstatat(fd, n, &st, 0) != 0) {
                files.push_back(std::move(e)); // vanished, no access, broken link
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                e.dev = st.st_dev;
                e.ino = st.st_ino;
                folders.push_back(std::move(e));
            } else if (S_ISREG(st.st_mode)) {
                keepStat(e, st);
                files.push_back(std::move(e));
            }
        }
    }
    folder->ok = true;
    auto byName = [](const Entry &a, const Entry &b) { return nameLess(a.name, b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    folder->folders.assign(std::make_move_iterator(folders.begin()), std::make_move_iterator(folders.end()));
    folder->files.assign(std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    keepNames(*folder, names.total());
    // Don't keep the room a very large folder needed.
    constexpr std::size_t kKeep = 4096;
    if (files.capacity() > kKeep)
        std::vector<Entry>().swap(files);
    if (folders.capacity() > kKeep)
        std::vector<Entry>().swap(folders);
    names.trim();
    return folder;
}

} // namespace fsread
