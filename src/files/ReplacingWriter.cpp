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

constexpr int MostTemporaryNamesTried = 100;

// The file a path ends at once its symbolic links are followed, made absolute, so that the
// save's note names it as any later editor would.
QByteArray LinkTarget(const QByteArray& path) {
    int error = 0;
    QByteArray target = FollowLinks(path, error);
    if (error)
        throw WriteFailure(error);
    if (!target.startsWith('/')) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here))
            throw WriteFailure(errno);
        target = QByteArray(here) + '/' + target;
    }
    return target;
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

ReplacingWriter::ReplacingWriter(const QString& path, SaveStageHook hook) : hook(std::move(hook)) {
    if (path.isEmpty())
        throw MakeFailure(ErrorNumber::PathFileAccess);
    filePath = LinkTarget(NativePath(path));
    const FolderAndName target = SplitPath(filePath);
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
        if (const int error = CreateTemporary(0666, std::nullopt))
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

int ReplacingWriter::CreateTemporary(mode_t mode, const std::optional<FileIdentity>& before) {
    for (int i = 0; i < MostTemporaryNamesTried; ++i) {
        const QByteArray tried = TemporaryName();
        // Noted before it exists, so that no kill leaves a temporary file that no note names.
        NoteTemporary(tried, before);
        const int fd = ::openat(folder.get(), tried.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            file = FileDescriptor(fd);
            temporaryName = tried;
            // Held while it is written, so that no other editor takes it for a dead one's.
            (void)TryLock(fd, true);
            if (hook)
                hook(SaveStage::TemporaryCreated);
            return 0;
        }
        if (errno != EEXIST) {
            const int error = errno;
            note.reset();
            return error;
        }
    }
    note.reset();
    return EEXIST;
}

bool ReplacingWriter::StartReplacement(const struct stat& old) {
    const int error = CreateTemporary(0600, IdentityOf(old));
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

void ReplacingWriter::NoteTemporary(const QByteArray& temporary,
                                    const std::optional<FileIdentity>& before) {
    const SaveNoteFacts facts{SaveState::Writing, SaveKind::Replacement, filePath, before,
                              temporary};
    if (note) {
        if (note->Rewrite(facts) != 0)
            note.reset();
        return;
    }
    // Only so that a later editor finds the temporary file if this one is killed: a save goes
    // on without it where the cache cannot be written.
    if (MakeBackupFolder() != 0)
        return;
    try {
        note.emplace(BackupFolder(), QByteArrayLiteral("replace-"), facts);
    } catch (const Failure&) {
    }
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
    backup.emplace(file.get(), qint64(now.st_size), filePath, IdentityOf(now), hook);
}

void ReplacingWriter::Write(QByteArrayView piece) {
    touched = true;
    if (const int error = WriteAllAt(file.get(), piece.data(), piece.size(), written))
        Fail(error);
    written += piece.size();
    if (hook)
        hook(SaveStage::PieceWritten);
}

void ReplacingWriter::Restart() {
    written = 0;
}

FileIdentity ReplacingWriter::Commit() {
    touched = true;
    if (ftruncate(file.get(), off_t(written)) != 0 || fsync(file.get()) != 0)
        Fail(errno);
    if (hook)
        hook(SaveStage::Synced);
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
    if (backup)
        backup->Finished();
    if (hook)
        hook(SaveStage::Replaced);
    backup.reset();
    note.reset();
    return IdentityOf(facts);
}

void ReplacingWriter::RemoveTemporary() {
    if (!temporaryName.isEmpty())
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
    temporaryName.clear();
    file.Close();
    note.reset();
}

void ReplacingWriter::PutBackOldBytes(Failure* failure) {
    if (!touched)
        return;
    if (backup->RestoreInto(file.get()) == 0) {
        // So that the file, as it was, is not later taken for another program's change. Only
        // its owner may set the times; anyone else is asked about it at the next save.
        (void)futimens(file.get(), oldTimes.data());
        backup->Finished();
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
