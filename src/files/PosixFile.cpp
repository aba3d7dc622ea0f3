/*
 * Wraps POSIX calls for copying, locking and resolving paths, and hands errors back as values
 * instead of throwing. CopyFileBytes reads a piece and gives it to WriteAllAt; FollowLinks relies
 * on SplitPath for relative links. Reads and writes name their offset, so no descriptor's file
 * position moves.
 */
#include "files/PosixFile.h"

#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 CopyPieceBytes = 1 << 20;
constexpr int MostLinksFollowed = 40;
} // namespace

void FileDescriptor::Close() {
    if (fd >= 0)
        ::close(fd);
    // Forgetting the number keeps a second Close from closing a descriptor that has since reused
    // it.
    fd = -1;
}

FileIdentity IdentityOf(const struct stat& facts) {
    return {quint64(facts.st_dev), quint64(facts.st_ino), qint64(facts.st_size),
            qint64(facts.st_mtim.tv_sec), qint64(facts.st_mtim.tv_nsec)};
}

int WriteAllAt(int fd, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that takes nothing makes no progress, so trying again could loop for ever.
        if (done == 0)
            return ENOSPC;
        data += done;
        size -= done;
        offset += done;
    }
    return 0;
}

int CopyFileBytes(int from, int to, qint64 length) {
    QByteArray piece(qMin(length, CopyPieceBytes), Qt::Uninitialized);
    for (qint64 offset = 0; offset < length;) {
        const ssize_t got = ::pread(
            from, piece.data(), size_t(qMin<qint64>(piece.size(), length - offset)), off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return EIO;
        if (const int error = WriteAllAt(to, piece.constData(), got, offset))
            return error;
        // Advances by what was read, as a read may fall short of the piece.
        offset += got;
    }
    return 0;
}

FolderAndName SplitPath(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    // "/a/b" gives "/a" and "b"; "/a" keeps "/" as its folder, not an empty string.
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

bool TryLock(int fd, bool exclusive) {
    // Zeroed start and length cover the whole file, however far it grows.
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

QByteArray FollowLinks(QByteArray path, int& error) {
    error = 0;
    for (int i = 0; i < MostLinksFollowed; ++i) {
        struct stat facts {};
        if (::lstat(path.constData(), &facts) != 0) {
            // A missing file is no error, so a path about to be created can be resolved.
            if (errno != ENOENT)
                error = errno;
            return path;
        }
        if (!S_ISLNK(facts.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t got = ::readlink(path.constData(), target.data(), size_t(target.size()));
        // readlink cuts a long target without saying so, so a full buffer counts as too long.
        if (got < 0 || got >= target.size()) {
            error = got < 0 ? errno : ENAMETOOLONG;
            return path;
        }
        target.truncate(got);
        // A relative target starts from the link's own folder: "/a/b" pointing to "c" becomes
        // "/a/c".
        path = target.startsWith('/') ? target : SplitPath(path).Folder + '/' + target;
    }
    // Links that lead back to each other end here after 40 steps.
    error = ELOOP;
    return path;
}
