#include "files/ReplacingWriter.h"

#include "files/DocumentFile.h"
#include "platform/FileSystemObject.h"
#include "platform/NativePath.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Our own POSIX code rather than QSaveFile: Qt converts paths with QFile::encodeName, which
// loses bytes of a name that are not UTF-8, and it cannot rewrite a file in place.

namespace {

constexpr int MostLinksFollowed = 40;
constexpr int MostTemporaryNamesTried = 100;

// The file a path ends at once its symbolic links are followed; the path itself when nothing
// is there yet.
QByteArray LinkTarget(QByteArray path) {
    for (int i = 0; i < MostLinksFollowed; ++i) {
        struct stat facts {};
        if (::lstat(path.constData(), &facts) != 0) {
            if (errno == ENOENT)
                return path;
            throw WriteFailure(errno);
        }
        if (!S_ISLNK(facts.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t got = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (got < 0)
            throw WriteFailure(errno);
        if (got >= target.size())
            throw WriteFailure(ENAMETOOLONG);
        target.truncate(got);
        path = target.startsWith('/') ? target : SplitPath(path).Folder + '/' + target;
    }
    throw WriteFailure(ELOOP);
}

// Short, so that it fits beside a name of the longest length a folder allows.
QByteArray TemporaryName() {
    return QByteArrayLiteral(".tyloran-") +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// A list or a value read through call(buffer, size), which answers as listxattr does; nothing
// when it cannot be read. A file system without extended attributes has none to read.
std::optional<QByteArray> AttributeData(const std::function<ssize_t(char*, size_t)>& call) {
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(QByteArray()) : std::nullopt;
        QByteArray data(size, Qt::Uninitialized);
        const ssize_t got = call(data.data(), size_t(data.size()));
        if (got >= 0) {
            data.truncate(got);
            return data;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

QList<QByteArray> AttributeNames(const QByteArray& list) {
    QList<QByteArray> names = list.split('\0');
    names.removeAll(QByteArray());
    return names;
}

} // namespace

ReplacingWriter::ReplacingWriter(const QString& path) {
    if (path.isEmpty())
        throw MakeFailure(ErrorNumber::PathFileAccess);
    const FolderAndName target = SplitPath(LinkTarget(NativePath(path)));
    if (target.Name.isEmpty())
        throw MakeFailure(ErrorNumber::PathFileAccess);
    name = target.Name;
    folder = FileDescriptor(::open(target.Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        throw WriteFailure(errno);
    struct stat old {};
    if (::fstatat(folder.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            throw WriteFailure(errno);
        // A new file takes the permissions the umask and the folder give it.
        if (const int error = CreateTemporary(0666))
            throw WriteFailure(error);
        return;
    }
    // A saving file would replace a device or a FIFO with a plain file.
    if (!S_ISREG(old.st_mode) || FileSystemObject::IsReadOnly(path))
        throw MakeFailure(ErrorNumber::PathFileAccess);
    // A rename would part the file from its other names.
    if (old.st_nlink == 1 && StartReplacement(old))
        return;
    StartInPlace(old);
}

ReplacingWriter::~ReplacingWriter() {
    if (finished)
        return;
    if (backup)
        PutBackOldBytes(nullptr);
    else
        RemoveTemporary();
}

int ReplacingWriter::CreateTemporary(mode_t mode) {
    for (int i = 0; i < MostTemporaryNamesTried; ++i) {
        const QByteArray tried = TemporaryName();
        const int fd = ::openat(folder.get(), tried.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            file = FileDescriptor(fd);
            temporaryName = tried;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

bool ReplacingWriter::StartReplacement(const struct stat& old) {
    const int error = CreateTemporary(0600);
    // The folder takes no new file from this user, or no name this long.
    if (error == EACCES || error == EPERM || error == ENAMETOOLONG)
        return false;
    if (error)
        throw WriteFailure(error);
    if (TakeOverFacts(old))
        return true;
    RemoveTemporary();
    return false;
}

bool ReplacingWriter::TakeOverFacts(const struct stat& old) {
    struct stat now {};
    if (fstat(file.get(), &now) != 0)
        return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        const uid_t owner = now.st_uid == old.st_uid ? uid_t(-1) : old.st_uid;
        const gid_t group = now.st_gid == old.st_gid ? gid_t(-1) : old.st_gid;
        if (fchown(file.get(), owner, group) != 0)
            return false;
    }
    // After the owner, which clears the set-user and set-group bits.
    if (fchmod(file.get(), old.st_mode & 07777) != 0 || !CopyAttributes())
        return false;
    // The system may drop a bit silently, such as set-group for a group the user is not in.
    return fstat(file.get(), &now) == 0 && now.st_mode == old.st_mode && now.st_uid == old.st_uid &&
           now.st_gid == old.st_gid;
}

bool ReplacingWriter::CopyAttributes() const {
    // No call names a file by folder and name for its attributes; the folder's descriptor does.
    const QByteArray old =
        QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(folder.get()) + '/' + name;
    const int fd = file.get();
    const auto oldList = AttributeData(
        [&](char* data, size_t size) { return ::llistxattr(old.constData(), data, size); });
    const auto newList =
        AttributeData([&](char* data, size_t size) { return ::flistxattr(fd, data, size); });
    if (!oldList || !newList)
        return false;
    const QList<QByteArray> oldNames = AttributeNames(*oldList);
    for (const QByteArray& attribute : oldNames) {
        const auto value = AttributeData([&](char* data, size_t size) {
            return ::lgetxattr(old.constData(), attribute.constData(), data, size);
        });
        if (!value || ::fsetxattr(fd, attribute.constData(), value->constData(),
                                  size_t(value->size()), 0) != 0)
            return false;
    }
    // Those the new file was born with, such as a folder's default access list.
    for (const QByteArray& attribute : AttributeNames(*newList))
        if (!oldNames.contains(attribute) && ::fremovexattr(fd, attribute.constData()) != 0)
            return false;
    return true;
}

void ReplacingWriter::StartInPlace(const struct stat& old) {
    file = FileDescriptor(::openat(folder.get(), name.constData(),
                                   O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!file.IsOpen())
        throw WriteFailure(errno);
    struct stat now {};
    if (fstat(file.get(), &now) != 0)
        throw WriteFailure(errno);
    if (!S_ISREG(now.st_mode) || now.st_dev != old.st_dev || now.st_ino != old.st_ino)
        throw MakeFailure(ErrorNumber::PathFileAccess);
    oldTimes = {now.st_atim, now.st_mtim};
    backup.emplace(file.get(), qint64(now.st_size));
}

void ReplacingWriter::Write(QByteArrayView piece) {
    touched = true;
    if (const int error = WriteAllAt(file.get(), piece.data(), piece.size(), written))
        Fail(error);
    written += piece.size();
}

void ReplacingWriter::Restart() {
    written = 0;
}

FileIdentity ReplacingWriter::Commit() {
    touched = true;
    if (ftruncate(file.get(), off_t(written)) != 0 || fsync(file.get()) != 0)
        Fail(errno);
    if (!backup) {
        if (::renameat(folder.get(), temporaryName.constData(), folder.get(), name.constData()) !=
            0)
            Fail(errno);
        temporaryName.clear();
        // The new file is whole in its place either way; this only makes the rename last
        // through a power cut.
        (void)fsync(folder.get());
    }
    struct stat facts {};
    (void)fstat(file.get(), &facts);
    finished = true;
    backup.reset();
    return IdentityOf(facts);
}

void ReplacingWriter::RemoveTemporary() {
    if (!temporaryName.isEmpty())
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
    temporaryName.clear();
    file.Close();
}

void ReplacingWriter::PutBackOldBytes(Failure* failure) {
    if (!touched)
        return;
    if (backup->RestoreInto(file.get()) == 0) {
        // So that the file, as it was, is not later taken for another program's change. Only
        // its owner may set the times; anyone else is asked about it at the next save.
        (void)futimens(file.get(), oldTimes.data());
        return;
    }
    backup->Keep();
    if (failure)
        failure->Description +=
            QStringLiteral("; the file's old bytes are kept in ") + PathFromNative(backup->Path());
}

void ReplacingWriter::Fail(int osError) {
    Failure failure = WriteFailure(osError);
    finished = true;
    if (backup)
        PutBackOldBytes(&failure);
    else
        RemoveTemporary();
    throw failure;
}
