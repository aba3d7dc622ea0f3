#include "files/DocumentFile.h"

#include "files/LoadCost.h"
#include "files/PosixFile.h"
#include "platform/AvailableMemory.h"
#include "platform/NativePath.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Room to read bytes whole and then decode them, as a file that tells no length is read.
void CheckRoomToReadWhole(qint64 fileBytes) {
    if (!FitsInMemory(ReadCost(fileBytes), AvailableMemory()))
        throw MakeFailure(ErrorNumber::OutOfMemory);
}

} // namespace

qint64 DocumentFileLength(const QString& path) {
    return RegularFileFacts(path).st_size;
}

namespace {

// Large enough that a read costs little per byte, small beside any file worth reading in blocks.
constexpr qsizetype BlockBytes = 1 << 20;

class OpenFile : public FileReader {
public:
    OpenFile(FileDescriptor file, const struct stat& facts)
        : file(std::move(file)), opened(IdentityOf(facts)) {
        // A file that tells no length (as those under /proc) may give other bytes at every
        // read, so it is read once, whole, and handed out from memory.
        if (facts.st_size == 0)
            held = ReadWhole();
    }

    FileIdentity Identity() const override { return opened; }

    void Rewind() override {
        if (!held)
            CheckUnchanged();
        offset = 0;
    }

    QByteArrayView Next() override {
        if (held) {
            const QByteArrayView rest = QByteArrayView(*held).sliced(offset);
            const QByteArrayView next = rest.first(qMin(rest.size(), BlockBytes));
            offset += next.size();
            return next;
        }
        if (block.isEmpty())
            block.resize(BlockBytes);
        for (;;) {
            const ssize_t got = ::pread(file.get(), block.data(), size_t(block.size()), offset);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw ReadFailure(errno);
            }
            offset += got;
            // A pass shorter or longer than the file was when opened read another version.
            if (offset > opened.Size || (got == 0 && offset != opened.Size))
                throw FileChanged();
            if (got == 0)
                CheckUnchanged();
            return QByteArrayView(block.constData(), got);
        }
    }

private:
    // Another program that wrote to the file since it was opened changed its length or its
    // modification time; bytes read before and after would not belong together.
    void CheckUnchanged() const {
        struct stat facts {};
        if (fstat(file.get(), &facts) != 0)
            throw ReadFailure(errno);
        if (IdentityOf(facts) != opened)
            throw FileChanged();
    }

    QByteArray ReadWhole() const {
        QByteArray bytes(BlockBytes, Qt::Uninitialized);
        qsizetype filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                const qsizetype larger = filled * 2;
                CheckRoomToReadWhole(larger);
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
        bytes.squeeze();
        return bytes;
    }

    FileDescriptor file;
    FileIdentity opened;
    std::optional<QByteArray> held;
    QByteArray block;
    qint64 offset = 0;
};

} // namespace

std::unique_ptr<FileReader> OpenDocumentFile(const QString& path) {
    // Checked before opening, since opening a device or a FIFO can itself block or act.
    RegularFileFacts(path);
    const QByteArray native = NativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw ReadFailure(errno);
    FileDescriptor file(fd);
    struct stat facts {};
    if (fstat(file.get(), &facts) != 0)
        throw ReadFailure(errno);
    if (!S_ISREG(facts.st_mode))
        throw MakeFailure(ErrorNumber::PathFileAccess);
    return std::make_unique<OpenFile>(std::move(file), facts);
}

FileContent ReadDocumentFile(const QString& path) {
    const std::unique_ptr<FileReader> file = OpenDocumentFile(path);
    QByteArray bytes;
    bytes.reserve(qsizetype(file->Identity().Size));
    file->Rewind();
    for (QByteArrayView block = file->Next(); !block.isEmpty(); block = file->Next())
        bytes.append(block);
    return {bytes, file->Identity()};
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
