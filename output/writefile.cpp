#include "output/writefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
// Writes the pieces to the descriptor one after the other, calling between()
// after each but the last; false with the system's reason when a write fails
// (a short write counts as the failure it ends in). With flushEarly, each
// piece but the last is synced to the disk before the next is written, so
// no single sync takes long, the final one included.
bool writeAll(int fd, const QList<QByteArray> &pieces, bool flushEarly, const std::function<void()> &between,
              QString *reason)
{
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray &piece = pieces[i];
        qint64 done = 0;
        while (done < piece.size()) {
            const ssize_t n = ::write(fd, piece.constData() + done, size_t(piece.size() - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                *reason = QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            if (n == 0) {
                *reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
                return false;
            }
            done += n;
        }
        if (flushEarly && i + 1 < pieces.size())
            ::fdatasync(fd); // errors show again at the final sync
        if (i + 1 < pieces.size() && between)
            between();
    }
    return true;
}
} // namespace

bool writeWhole(const QString &path, const ChunkedText &text, QString *reason, const std::function<void()> &between)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        // A device or pipe: there is no file content to keep, so write to it
        // directly (renaming over it would replace the device itself).
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *reason = device.errorString();
            return false;
        }
        return writeAll(device.handle(), text.pieces(), false, between, reason);
    }
    // The temporary file takes the target's place (and permissions) on
    // commit; a symbolic link keeps pointing at the file it names.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    if (!writeAll(file.handle(), text.pieces(), true, between, reason)) {
        file.cancelWriting();
        return false;
    }
    // The data reaches the disk before the file takes the target's place;
    // the window is served before and after this wait.
    if (between)
        between();
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (between)
        between();
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace output
