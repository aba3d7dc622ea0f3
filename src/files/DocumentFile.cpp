#include "files/DocumentFile.h"

#include "files/LoadCost.h"
#include "files/PosixFile.h"
#include "platform/AvailableMemory.h"
#include "platform/NativePath.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    // Named first, so that nothing runs between the call and the reading of errno.
    const QByteArray native = NativePath(path);
    if (::stat(native.constData(), &facts) != 0)
        throw ReadFailure(errno);
    if (!S_ISREG(facts.st_mode))
        throw MakeFailure(ErrorNumber::PathFileAccess);
    return facts;
}

void CheckRoomFor(qint64 fileBytes) {
    if (fileBytes > MaxDocumentBytes || !FitsInMemory(ReadCost(fileBytes), AvailableMemory()))
        throw MakeFailure(ErrorNumber::OutOfMemory);
}

} // namespace

qint64 DocumentFileLength(const QString& path) {
    return RegularFileFacts(path).st_size;
}

FileContent ReadDocumentFile(const QString& path) {
    // Checked before opening, since opening a device or a FIFO can itself block or act.
    RegularFileFacts(path);
    const QByteArray native = NativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
