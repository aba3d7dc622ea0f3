#include "files/DocumentFile.h"

#include "files/PosixFile.h"
#include "platform/NativePath.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Measured on large text files: the bytes read, the decoded text and the text area's own copy
// with its blocks.
constexpr qint64 MemoryPerFileByte = 8;
// The text area addresses characters with int.
constexpr qint64 MaxDocumentBytes = std::numeric_limits<int>::max() - 1;

} // namespace

Failure ReadFailure(int osError) {
    // A path through something that is no longer a folder names a file that has gone, too.
    if (osError == ENOENT || osError == ENOTDIR)
        return MakeFailure(ErrorNumber::FileNotFound);
    return FailureFromErrno(osError);
}

Failure WriteFailure(int osError) {
    if (osError == ENOENT || osError == ENOTDIR)
        return MakeFailure(ErrorNumber::PathNotFound);
    return FailureFromErrno(osError);
}

namespace {

// The facts of the regular file at path; a folder, device, FIFO or socket fails with 75.
struct stat RegularFileFacts(const QString& path) {
    struct stat facts {};
    if (path.isEmpty())
        throw MakeFailure(ErrorNumber::FileNotFound);
    if (::stat(NativePath(path).constData(), &facts) != 0)
        throw ReadFailure(errno);
    if (!S_ISREG(facts.st_mode))
        throw MakeFailure(ErrorNumber::PathFileAccess);
    return facts;
}

qint64 FieldOfMemInfo(const char* name) {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // Files under /proc tell no size: read to the end rather than asking atEnd().
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : meminfo.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

qint64 AddressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The memory the editor may still take: what the system has available, within the process's
// address-space limit.
qint64 AvailableMemory() {
    qint64 available = FieldOfMemInfo("MemAvailable:");
    if (available < 0)
        available = std::numeric_limits<qint64>::max();
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        available = qMin(available, qint64(limit.rlim_cur) - AddressSpaceInUse());
    return available;
}

void CheckRoomFor(qint64 fileBytes) {
    if (fileBytes > MaxDocumentBytes || !FitsInMemory(fileBytes, AvailableMemory()))
        throw MakeFailure(ErrorNumber::OutOfMemory);
}

} // namespace

bool FitsInMemory(qint64 fileBytes, qint64 availableBytes) {
    return availableBytes >= 0 && fileBytes <= availableBytes / MemoryPerFileByte;
}

qint64 DocumentFileLength(const QString& path) {
    return RegularFileFacts(path).st_size;
}

FileContent ReadDocumentFile(const QString& path) {
    // Checked before opening, since opening a device or a FIFO can itself block or act.
    RegularFileFacts(path);
    const int fd =
        ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw ReadFailure(errno);
    const FileDescriptor file(fd);
    struct stat facts {};
    if (fstat(file.get(), &facts) != 0)
        throw ReadFailure(errno);
    if (!S_ISREG(facts.st_mode))
        throw MakeFailure(ErrorNumber::PathFileAccess);

    CheckRoomFor(facts.st_size);
    // One byte to spare, so that the end is found without growing the buffer.
    QByteArray bytes(qsizetype(facts.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file grew, or tells no length (as those under /proc): read on to its end.
            const qsizetype larger = qMax<qsizetype>(filled * 2, filled + 65536);
            CheckRoomFor(larger);
            bytes.resize(larger);
        }
        const ssize_t got =
            ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw ReadFailure(errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return {bytes, IdentityOf(facts)};
}

PathState DocumentPathState(const QString& path) {
    struct stat facts {};
    const QByteArray native = NativePath(path);
    if (!path.isEmpty() && ::stat(native.constData(), &facts) == 0)
        return S_ISREG(facts.st_mode) ? PathState{PathState::File, IdentityOf(facts)} : PathState{};
    if (path.isEmpty() || errno != ENOENT)
        return {};
    struct stat folder {};
    const bool inFolder =
        ::stat(SplitPath(native).Folder.constData(), &folder) == 0 && S_ISDIR(folder.st_mode);
    return {inFolder ? PathState::NoFile : PathState::Other, {}};
}
