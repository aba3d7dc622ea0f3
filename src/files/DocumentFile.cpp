#include "files/DocumentFile.h"

#include "files/LoadCost.h"
#include "platform/AvailableMemory.h"
#include "platform/Failure.h"
#include "platform/FileSystemObject.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text area addresses characters with int.
constexpr qint64 MaxDocumentBytes = std::numeric_limits<int>::max() - 1;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() { ::close(fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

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

// The facts of the regular file at path; a folder, device, FIFO or socket fails with 75.
struct stat RegularFileFacts(const QString& path) {
    struct stat facts {};
    if (path.isEmpty())
        throw MakeFailure(ErrorNumber::FileNotFound);
    if (::stat(QFile::encodeName(path).constData(), &facts) != 0)
        throw ReadFailure(errno);
    if (!S_ISREG(facts.st_mode))
        throw MakeFailure(ErrorNumber::PathFileAccess);
    return facts;
}

void CheckRoomFor(qint64 fileBytes) {
    if (fileBytes > MaxDocumentBytes || !FitsInMemory(ReadCost(fileBytes), AvailableMemory()))
        throw MakeFailure(ErrorNumber::OutOfMemory);
}

// A saved file keeps its owner, where the user may give it (always as root).
void KeepOwner(int fd, const struct stat& old) {
    struct stat now {};
    if (fd < 0 || fstat(fd, &now) != 0)
        return;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        (void)fchown(fd, old.st_uid, old.st_gid);
}

} // namespace

qint64 DocumentFileLength(const QString& path) {
    return RegularFileFacts(path).st_size;
}

QByteArray ReadDocumentFile(const QString& path) {
    // Checked before opening, since opening a device or a FIFO can itself block or act.
    RegularFileFacts(path);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
    return bytes;
}

DocumentFileWriter::DocumentFileWriter(const QString& path) : file(path) {
    if (path.isEmpty())
        throw MakeFailure(ErrorNumber::PathFileAccess);
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    // A saving file would replace a device or a FIFO with a plain file.
    if (exists && !S_ISREG(old.st_mode))
        throw MakeFailure(ErrorNumber::PathFileAccess);
    if (exists && FileSystemObject::IsReadOnly(path))
        throw MakeFailure(ErrorNumber::PathFileAccess);
    errno = 0;
    // Unbuffered, so that write() reports what reached the file: Qt's buffered path reports
    // a write cut short by a file-size limit as complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int osError = errno;
        throw osError ? WriteFailure(osError) : FailureFromFileError(file.error(), 0);
    }
    if (exists)
        KeepOwner(file.handle(), old);
}

void DocumentFileWriter::Write(QByteArrayView piece) {
    errno = 0;
    if (file.write(piece.data(), piece.size()) != piece.size()) {
        const int osError = errno;
        // Nothing else cuts a write to a regular file short.
        Fail(osError ? osError : ENOSPC);
    }
}

void DocumentFileWriter::Restart() {
    errno = 0;
    if (!file.seek(0) || !file.resize(0))
        Fail(errno);
}

void DocumentFileWriter::Commit() {
    errno = 0;
    if (!file.flush() || !file.commit())
        Fail(errno);
}

void DocumentFileWriter::Fail(int osError) {
    const Failure failure = osError ? WriteFailure(osError) : FailureFromFileError(file.error(), 0);
    file.cancelWriting();
    throw failure;
}
