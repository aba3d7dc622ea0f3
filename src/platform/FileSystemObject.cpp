/*
 * Answers questions about paths by asking the kernel with the native bytes of the name, and leaves
 * the naming of types to Qt's MIME database. The existence and read-only checks share StatOf;
 * GetFile takes its figures from one statx call and fills in the rest through the text functions
 * and TypeOf. A path that cannot be looked up counts as absent and as not read-only, while GetFile
 * throws for it. No result is kept, so an answer holds only for the moment of asking.
 */
#include "platform/FileSystemObject.h"

#include "platform/Failure.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

// Qt's file classes convert a name to UTF-8 and would lose the bytes NativePath keeps, so the
// facts come from the system's own calls on the name's bytes.

namespace {

bool InGroup(gid_t group) {
    // The list from getgroups need not contain the effective group, so that one is compared first.
    if (getegid() == group)
        return true;
    // A size of 0 only asks for the count. Should the second call fail, got is -1 and the loop
    // does not run.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    return false;
}

// Follows symbolic links, so a dangling link counts as missing.
bool StatOf(const QString& path, struct stat& facts) {
    return !path.isEmpty() && ::stat(NativePath(path).constData(), &facts) == 0;
}

QDateTime TimeOf(const struct statx_timestamp& time) {
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

// The type of a kind of file that has no content to look at, or nullptr for a regular file.
const char* KindTypeOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "inode/directory";
    if (S_ISCHR(mode))
        return "inode/chardevice";
    if (S_ISBLK(mode))
        return "inode/blockdevice";
    if (S_ISFIFO(mode))
        return "inode/fifo";
    if (S_ISSOCK(mode))
        return "inode/socket";
    return nullptr;
}

} // namespace

namespace FileSystemObject {

bool FileExists(const QString& path) {
    struct stat facts {};
    return StatOf(path, facts) && !S_ISDIR(facts.st_mode);
}

bool FolderExists(const QString& path) {
    struct stat facts {};
    return StatOf(path, facts) && S_ISDIR(facts.st_mode);
}

bool IsReadOnly(const QString& path) {
    struct stat facts {};
    if (!StatOf(path, facts))
        return false;
    const uid_t user = geteuid();
    // The first class that fits decides alone: with mode 0464 the owner is refused although the
    // group may write.
    if (user == 0 || user == facts.st_uid)
        return (facts.st_mode & S_IWUSR) == 0;
    if (InGroup(facts.st_gid))
        return (facts.st_mode & S_IWGRP) == 0;
    return (facts.st_mode & S_IWOTH) == 0;
}

File GetFile(const QString& path) {
    struct statx facts {};
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, NativePath(path).constData(), AT_STATX_SYNC_AS_STAT,
                STATX_BASIC_STATS | STATX_BTIME, &facts) != 0 ||
        S_ISDIR(facts.stx_mode))
        throw MakeFailure(ErrorNumber::FileNotFound);
    // The times come first: finding the type may read the file and touch its access time.
    File file;
    // The mask tells which fields were filled in; an unfilled creation time would read as the
    // start of 1970.
    if (facts.stx_mask & STATX_BTIME)
        file.DateCreated = TimeOf(facts.stx_btime);
    file.DateLastModified = TimeOf(facts.stx_mtime);
    file.DateLastAccessed = TimeOf(facts.stx_atime);
    file.Size = qint64(facts.stx_size);
    file.Name = NameOf(path);
    file.ShortName = file.Name;
    file.ParentFolder = ParentFolderOf(path);
    file.Type = TypeOf(path);
    return file;
}

QString NameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ParentFolderOf(const QString& path) {
    const QString full = QDir::cleanPath(
        path.startsWith(QLatin1Char('/')) ? path : CurrentFolder() + QLatin1Char('/') + path);
    // "/home/a/../b.txt" has been cleaned to "/home/b.txt" and gives "/home"; "/b.txt" has its
    // only slash at 0 and gives the root.
    const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : full.left(slash);
}

QMimeType MimeTypeOf(const QString& path) {
    const QMimeDatabase types;
    // The name is matched for its extension only, which U+FFFD in its place cannot change.
    const QString name = DisplayablePath(path);
    struct stat facts {};
    if (!StatOf(path, facts))
        return types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (const char* kind = KindTypeOf(facts.st_mode))
        return types.mimeTypeForName(QString::fromLatin1(kind));
    // O_NONBLOCK keeps the open from waiting for a writer, should a FIFO have taken the file's
    // place since the stat.
    const int handle =
        ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0)
        return types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QFile content;
    const QMimeType type = content.open(handle, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
                               ? types.mimeTypeForFileNameAndData(name, &content)
                               : types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // QFile was told to leave the descriptor open, so it lets go first and the descriptor is
    // closed by hand.
    content.close();
    ::close(handle);
    return type;
}

QString TypeOf(const QString& path) {
    const QString description = MimeTypeOf(path).comment();
    if (description.isEmpty())
        return description;
    // Only the first letter changes, so capitals further on survive.
    return QLocale().toUpper(description.left(1)) + description.mid(1);
}

QString CurrentFolder() {
    // Given a null buffer, getcwd allocates the text with malloc, so free must release it.
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? PathFromNative(folder.get()) : QString();
}

} // namespace FileSystemObject
