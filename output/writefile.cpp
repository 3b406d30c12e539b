#include "output/writefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace output {

QByteArray &ChunkedText::tail()
{
    if (m_pieces.isEmpty() || m_pieces.last().size() >= kPiece) {
        m_pieces.append(QByteArray());
        m_pieces.last().reserve(kPiece + kPiece / 16);
    }
    return m_pieces.last();
}

namespace {
// A target that takes no bytes for this long is given up.
constexpr int kStalledMs = 10000;
// How often a waiting write looks again (and lets the window be served).
constexpr int kPollMs = 50;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A write past the file-size limit must fail with EFBIG like any other
// failing write, not end the program with SIGXFSZ. Set on every write, so a
// writer is covered whichever way the program started.
void keepFileSizeLimitFromKilling()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// While a pipe is written, a reader that goes away makes the write fail
// with EPIPE instead of ending the program with SIGPIPE. The signal is held
// for this thread only and any that came is taken away before it is let go.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        ::pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
    }
    ~PipeSignalHeld()
    {
        if (!m_wasPending) {
            const timespec now{0, 0};
            while (::sigtimedwait(&m_set, nullptr, &now) > 0) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld &) = delete;
    PipeSignalHeld &operator=(const PipeSignalHeld &) = delete;

private:
    sigset_t m_set;
    sigset_t m_old;
    bool m_wasPending = false;
};

qint64 totalSize(const ChunkedText &text)
{
    qint64 total = 0;
    for (const QByteArray &piece : text.pieces())
        total += piece.size();
    return total;
}

// Writes the pieces to the descriptor one after the other, calling between()
// after each but the last; false with the system's reason when a write fails
// (a short write counts as the failure it ends in). With flushEarly, each
// piece but the last is synced to the disk before the next is written, so
// no single sync takes long, the final one included. A descriptor that is
// not ready (a pipe or device opened without blocking) is waited for in
// short turns, between() running in each, and given up once it has taken
// nothing for kStalledMs.
bool writeAll(int fd, const QList<QByteArray> &pieces, bool flushEarly, const std::function<void()> &between,
              QString *reason)
{
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray &piece = pieces[i];
        qint64 done = 0;
        QElapsedTimer stalled; // since the target last took bytes
        stalled.start();
        while (done < piece.size()) {
            const ssize_t n = ::write(fd, piece.constData() + done, size_t(piece.size() - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    if (stalled.hasExpired(kStalledMs)) {
                        *reason = QStringLiteral("Nothing has taken any of the report for %1 seconds.")
                                      .arg(kStalledMs / 1000);
                        return false;
                    }
                    pollfd p{fd, POLLOUT, 0};
                    ::poll(&p, 1, kPollMs);
                    if (between)
                        between();
                    continue;
                }
                *reason = systemReason(errno);
                return false;
            }
            if (n == 0) {
                *reason = systemReason(ENOSPC);
                return false;
            }
            done += n;
            stalled.restart();
        }
        if (flushEarly && i + 1 < pieces.size())
            ::fdatasync(fd); // errors show again at the final sync
        if (i + 1 < pieces.size() && between)
            between();
    }
    return true;
}

// Syncs the data of a finished file; a file system that cannot sync is not
// an error.
bool syncData(int fd, QString *reason)
{
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        *reason = systemReason(errno);
        return false;
    }
    return true;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The path with the symbolic links of its last part followed: the file
// that a link names is the one replaced, and the link stays. A link to a
// file not there yet gives that file's path.
QByteArray followLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            break;
        target.truncate(n);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return path;
}

// Creates a new file in the folder of path, to be renamed over it; -1 with
// errno set when the folder does not allow it. Its name is short, so a
// target of the longest name a folder allows still gets one.
int createBeside(const QByteArray &path, mode_t mode, QByteArray *name)
{
    const QByteArray folder = folderOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = folder + "/.tmp-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const QByteArray &path)
{
    const int dir = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

enum class Outcome { Written, Failed, NotThisWay };

// Writes the text to a new file beside path and renames it over path once
// it is all on disk. For an existing file (old not null) the new file first
// takes the old one's owner, group and mode; NotThisWay, with nothing
// changed, when the folder takes no new file or the owner or group cannot be
// kept.
Outcome replaceByRename(const QByteArray &path, const struct stat *old, const ChunkedText &text,
                        const std::function<void()> &between, QString *reason)
{
    QByteArray temp;
    const int fd = createBeside(path, old ? 0600 : 0666, &temp);
    if (fd < 0) {
        if (old)
            return Outcome::NotThisWay;
        *reason = systemReason(errno);
        return Outcome::Failed;
    }
    auto drop = [&] {
        ::close(fd);
        ::unlink(temp.constData());
    };
    if (old) {
        struct stat now {};
        if (::fstat(fd, &now) != 0
            || ((now.st_uid != old->st_uid || now.st_gid != old->st_gid)
                && ::fchown(fd, old->st_uid, old->st_gid) != 0)
            || ::fchmod(fd, old->st_mode & 07777) != 0) {
            drop();
            return Outcome::NotThisWay;
        }
    }
    if (!writeAll(fd, text.pieces(), true, between, reason)) {
        drop();
        return Outcome::Failed;
    }
    // The data reaches the disk before the file takes the target's place;
    // the window is served before and after this wait.
    if (between)
        between();
    if (!syncData(fd, reason)) {
        drop();
        return Outcome::Failed;
    }
    if (between)
        between();
    if (::close(fd) != 0) {
        *reason = systemReason(errno);
        ::unlink(temp.constData());
        return Outcome::Failed;
    }
    if (::rename(temp.constData(), path.constData()) != 0) {
        *reason = systemReason(errno);
        ::unlink(temp.constData());
        return Outcome::Failed;
    }
    syncFolder(path);
    return Outcome::Written;
}

// Takes the disk room for a file of total bytes, so the writes that follow
// cannot run out of it. A file system that cannot reserve room is asked how
// much it has free instead.
bool reserve(int fd, const struct stat &old, qint64 total, QString *reason)
{
    if (::fallocate(fd, 0, 0, off_t(total)) == 0)
        return true;
    const int error = errno;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        struct statvfs fs {};
        const qint64 more = total - qint64(old.st_blocks) * 512;
        if (more > 0 && ::fstatvfs(fd, &fs) == 0 && qint64(fs.f_bavail) * qint64(fs.f_frsize) < more) {
            *reason = systemReason(ENOSPC);
            return false;
        }
        return true;
    }
    // Whatever was taken before the failure is given back (a failure to do
    // so leaves room at the end of the old content, which stays as it was).
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_size != old.st_size)
        static_cast<void>(::ftruncate(fd, old.st_size) == 0);
    *reason = systemReason(error);
    return false;
}

// Writes the text into the existing file open on fd: the room for the new
// text is taken first, so a full disk or a size limit is told before a byte
// of the old content changes; then the text, the cut to its length and the
// sync. Owner, group, mode and links stay as they are.
bool writeInPlace(int fd, const struct stat &old, const ChunkedText &text, const std::function<void()> &between,
                  QString *reason)
{
    const qint64 total = totalSize(text);
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(total) > limit.rlim_cur) {
        *reason = systemReason(EFBIG);
        return false;
    }
    if (total > 0 && !reserve(fd, old, total, reason))
        return false;
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        *reason = systemReason(errno);
        return false;
    }
    if (!writeAll(fd, text.pieces(), true, between, reason))
        return false;
    if (::ftruncate(fd, off_t(total)) != 0) {
        *reason = systemReason(errno);
        return false;
    }
    if (between)
        between();
    return syncData(fd, reason);
}

// An existing ordinary file (path with its links followed, open on fd).
// It is replaced through a new file and a rename when that keeps all the
// old one had; written in place when the folder takes no new file, the file
// has more than one name or an access list, or its owner or group could not
// be kept.
bool writeRegular(const QByteArray &path, int fd, const struct stat &old, const ChunkedText &text,
                  const std::function<void()> &between, QString *reason)
{
    // An access list of its own would not pass to a new file either.
    const bool hasAccessList = ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0;
    if (old.st_nlink <= 1 && !hasAccessList) {
        const Outcome outcome = replaceByRename(path, &old, text, between, reason);
        if (outcome != Outcome::NotThisWay)
            return outcome == Outcome::Written;
    }
    return writeInPlace(fd, old, text, between, reason);
}

// A descriptor that closes when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

bool writeWhole(const QString &path, const ChunkedText &text, QString *reason, const std::function<void()> &between)
{
    keepFileSizeLimitFromKilling();
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        if (errno != ENOENT) {
            *reason = systemReason(errno);
            return false;
        }
        // A new file (or the missing file a link names): written beside
        // and renamed into place, so a failure leaves no half-written file.
        return replaceByRename(followLinks(name), nullptr, text, between, reason) == Outcome::Written;
    }
    if (S_ISDIR(st.st_mode)) {
        *reason = QStringLiteral("It is a folder, not a file.");
        return false;
    }
    if (S_ISSOCK(st.st_mode)) {
        *reason = QStringLiteral("It is a socket, not a file.");
        return false;
    }
    if (S_ISBLK(st.st_mode)) {
        *reason = QStringLiteral("It is a disk device, not a file.");
        return false;
    }

    // Opened without blocking, so a pipe or device that is not ready can
    // never hold the program up; nothing of the target changes by opening.
    Descriptor target;
    target.fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (target.fd < 0) {
        if (errno == ENXIO && S_ISFIFO(st.st_mode))
            *reason = QStringLiteral("It is a named pipe, and nothing reads it.");
        else
            *reason = systemReason(errno);
        return false;
    }
    if (::fstat(target.fd, &st) != 0) {
        *reason = systemReason(errno);
        return false;
    }
    if (S_ISREG(st.st_mode))
        return writeRegular(followLinks(name), target.fd, st, text, between, reason);
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
        *reason = QStringLiteral("It is not a file.");
        return false;
    }
    // A pipe or a character device (a terminal, /dev/null): there is no
    // content to keep, so it is written directly (a rename would replace
    // the pipe or device itself).
    const PipeSignalHeld held;
    return writeAll(target.fd, text.pieces(), false, between, reason);
}

} // namespace output
