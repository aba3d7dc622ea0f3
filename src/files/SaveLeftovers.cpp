/*
 * Looks through the backup folder for what killed saves left behind. Each entry named as a note is
 * opened and locked, which fails while a running editor holds it, then parsed and judged:
 * leftovers of a file that is whole are deleted, while a half-written file with its copy becomes
 * an UnfinishedSave. That object holds on to the note until Restore writes the old bytes back or
 * Discard gives them up. The scan for one path also sweeps that file's folder for dead temporary
 * files.
 */
#include "files/SaveLeftovers.h"

#include "files/BackupCopy.h"
#include "files/DocumentFile.h"
#include "files/ReplacingWriter.h"
#include "platform/NativePath.h"

#include <QRegularExpression>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 RestorePieceBytes = 1 << 20;

bool Matches(const char* pattern, const QByteArray& name) {
    return QRegularExpression(QString::fromLatin1(pattern))
        .match(QString::fromLatin1(name))
        .hasMatch();
}
bool IsNoteName(const QByteArray& name) {
    return Matches("^(backup|replace)-[A-Za-z0-9]{6}\\.save$", name);
}
bool IsBackupName(const QByteArray& name) {
    return Matches("^backup-[A-Za-z0-9]{6}$", name);
}
bool IsTemporaryName(const QByteArray& name) {
    return Matches("^\\.tyloran-[0-9a-z]{1,13}$", name);
}

QList<QByteArray> Entries(int folder) {
    QList<QByteArray> names;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and the caller
    // keeps its own. The two share one read position, so a folder is opened afresh for each
    // listing.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(listing))
        names.append(QByteArray(entry->d_name));
    ::closedir(listing);
    return names;
}

// Read from the fine clock: a file's times may be finer than time()'s coarse seconds, and a
// file changed this instant could otherwise seem to be from the future.
bool OldEnough(const struct stat& facts, qint64 minimumAge) {
    if (minimumAge <= 0)
        return true;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The change time counts too, as a program can set the modification time back but not this
    // one. With a minimum of 60, a file modified 90 seconds ago whose mode changed 50 seconds ago
    // is still too new.
    const qint64 changed = qMax<qint64>(facts.st_mtim.tv_sec, facts.st_ctim.tv_sec);
    return qint64(now.tv_sec) - changed >= minimumAge;
}

// A file of this user's in folder, opened without following a link and locked, so that it is
// no running editor's; closed when it is anything else, held, or too new.
FileDescriptor TakeDeadFile(int folder, const QByteArray& name, qint64 minimumAge, bool exclusive) {
    FileDescriptor fd(
        ::openat(folder, name.constData(),
                 (exclusive ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat facts {};
    struct stat named {};
    // The name is looked up again once the lock is held: the file may have been renamed or
    // replaced since it was opened, and callers go on to unlink by name.
    if (!fd.IsOpen() || ::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode) ||
        facts.st_uid != ::geteuid() || !OldEnough(facts, minimumAge) ||
        !TryLock(fd.get(), exclusive) ||
        ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != facts.st_dev || named.st_ino != facts.st_ino)
        return FileDescriptor();
    return fd;
}

std::optional<QByteArray> ReadAll(int fd) {
    QByteArray bytes;
    char piece[4096];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(piece, got);
        if (bytes.size() > 65536)
            return std::nullopt;
    }
}

FileDescriptor OpenFolder(const QByteArray& path) {
    return FileDescriptor(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Removes a dead editor's temporary file from folder; whether it did.
bool RemoveDeadTemporary(int folder, const QByteArray& name, qint64 minimumAge) {
    if (!IsTemporaryName(name))
        return false;
    const FileDescriptor fd = TakeDeadFile(folder, name, minimumAge, false);
    return fd.IsOpen() && ::unlinkat(folder, name.constData(), 0) == 0;
}

std::optional<FileIdentity> IdentityAt(const QByteArray& path) {
    struct stat facts {};
    if (::stat(path.constData(), &facts) != 0)
        return std::nullopt;
    return IdentityOf(facts);
}

// Follows links and makes the path absolute as ReplacingWriter does for its note, so that the two
// can be compared byte for byte; a failure here is not thrown.
QByteArray AbsoluteTarget(const QString& path) {
    int error = 0;
    QByteArray target = FollowLinks(NativePath(path), error);
    if (!target.startsWith('/')) {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here))
            target = QByteArray(here) + '/' + target;
    }
    return target;
}

} // namespace

// The look at one note, and what it finds.
struct LeftoverScan {
    int cache;
    qint64 minimumAge;
    SaveLeftovers found;

    void Note(const QByteArray& name, const std::function<bool(const SaveNoteFacts&)>& wanted);
    void RemoveNote(const QByteArray& name) {
        if (::unlinkat(cache, name.constData(), 0) == 0)
            ++found.Removed;
    }
};

void LeftoverScan::Note(const QByteArray& name,
                        const std::function<bool(const SaveNoteFacts&)>& wanted) {
    if (!IsNoteName(name))
        return;
    FileDescriptor fd = TakeDeadFile(cache, name, minimumAge, true);
    if (!fd.IsOpen())
        return;
    const std::optional<QByteArray> bytes = ReadAll(fd.get());
    const std::optional<SaveNoteFacts> facts = bytes ? ParseSaveNote(*bytes) : std::nullopt;
    // Drops ".save": the note backup-a1B2c3.save belongs to the copy backup-a1B2c3.
    const QByteArray backupName = name.chopped(5);
    struct stat backupFacts {};
    const bool hasBackup =
        name.startsWith("backup-") &&
        ::fstatat(cache, backupName.constData(), &backupFacts, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(backupFacts.st_mode) && backupFacts.st_uid == ::geteuid();
    if (!facts) {
        // Cut short as it was first written, before any copy was made beside it; a copy with a
        // note that cannot be read is left for the user.
        if (!hasBackup)
            RemoveNote(name);
        return;
    }
    // Asked after unreadable notes are dealt with, so a scan for one path also clears those
    // without a copy, whose file cannot be known.
    if (!wanted(*facts))
        return;
    if (facts->Kind == SaveKind::Replacement) {
        const FolderAndName where = SplitPath(facts->File);
        const FileDescriptor folder = OpenFolder(where.Folder);
        // A replacement leaves its target whole until the rename, so the temporary file can go.
        // The note goes even when no temporary file was removed, as after a rename that succeeded.
        if (folder.IsOpen() && RemoveDeadTemporary(folder.get(), facts->Kept, minimumAge))
            ++found.Removed;
        RemoveNote(name);
        return;
    }
    if (!IsBackupName(facts->Kept) || facts->Kept != backupName)
        return;
    const std::optional<FileIdentity> now = IdentityAt(facts->File);
    // Not begun on the file, finished, or the file put back: the file is whole.
    const bool whole = facts->State != SaveState::Writing || !hasBackup ||
                       (now && facts->Before && *now == *facts->Before);
    if (whole) {
        if (hasBackup && ::unlinkat(cache, backupName.constData(), 0) == 0)
            ++found.Removed;
        RemoveNote(name);
        return;
    }
    // Compared by device and inode alone, since the whole identity has just failed to match.
    const bool sameFile = now && facts->Before && now->Device == facts->Before->Device &&
                          now->Inode == facts->Before->Inode;
    found.Unfinished.push_back(std::unique_ptr<UnfinishedSave>(
        new UnfinishedSave(std::move(fd), BackupFolder() + '/' + name, *facts,
                           BackupFolder() + '/' + backupName, sameFile)));
}

SaveLeftovers ScanSaveLeftovers(qint64 minimumAgeSeconds) {
    const FileDescriptor cache = OpenFolder(BackupFolder());
    if (!cache.IsOpen())
        return {};
    LeftoverScan scan{cache.get(), minimumAgeSeconds, {}};
    for (const QByteArray& name : Entries(cache.get()))
        scan.Note(name, [](const SaveNoteFacts&) { return true; });
    return std::move(scan.found);
}

SaveLeftovers ScanSaveLeftoversOf(const QString& path, qint64 minimumAgeSeconds) {
    const QByteArray target = AbsoluteTarget(path);
    const std::optional<FileIdentity> identity = IdentityAt(target);
    SaveLeftovers found;
    if (const FileDescriptor cache = OpenFolder(BackupFolder()); cache.IsOpen()) {
        LeftoverScan scan{cache.get(), minimumAgeSeconds, {}};
        // The inode finds a note made under another name of the file, such as a second hard link.
        const auto ofThisFile = [&](const SaveNoteFacts& facts) {
            return facts.File == target ||
                   (identity && facts.Before && facts.Before->Device == identity->Device &&
                    facts.Before->Inode == identity->Inode);
        };
        for (const QByteArray& name : Entries(cache.get()))
            scan.Note(name, ofThisFile);
        found = std::move(scan.found);
    }
    // Finds temporary files that have no note, as when the backup folder could not be written;
    // those of other files in the folder go as well.
    const FileDescriptor folder = OpenFolder(SplitPath(target).Folder);
    if (folder.IsOpen())
        for (const QByteArray& name : Entries(folder.get()))
            if (RemoveDeadTemporary(folder.get(), name, minimumAgeSeconds))
                ++found.Removed;
    return found;
}

UnfinishedSave::UnfinishedSave(FileDescriptor note, QByteArray notePath, SaveNoteFacts facts,
                               QByteArray backup, bool sameFile)
    : note(std::move(note)), notePath(std::move(notePath)), facts(std::move(facts)),
      backup(std::move(backup)), sameFile(sameFile) {}

QString UnfinishedSave::Path() const {
    return PathFromNative(facts.File);
}

// The copy goes first and the lock last: if this is cut off between the two unlinks, the next scan
// finds a note without a copy and just removes it.
void UnfinishedSave::RemoveLeftovers() {
    ::unlink(backup.constData());
    ::unlink(notePath.constData());
    note.Close();
}

// Writes the copy over the file as an ordinary save, so a failure on the way is handled by
// ReplacingWriter's own clean-up. The leftovers are removed after Commit, so until then a throw
// keeps the copy and the note for another try.
void UnfinishedSave::Restore() {
    const FileDescriptor copy(::open(backup.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!copy.IsOpen())
        throw ReadFailure(errno);
    ReplacingWriter writer(Path());
    QByteArray piece(RestorePieceBytes, Qt::Uninitialized);
    for (qint64 offset = 0;;) {
        // A short read is fine, as the offset moves by what was got: a copy of 2.5 MiB takes
        // pieces of 1, 1 and 0.5 MiB, and a read of 0 ends it.
        const ssize_t got = ::pread(copy.get(), piece.data(), size_t(piece.size()), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ReadFailure(errno);
        if (got == 0)
            break;
        writer.Write(QByteArrayView(piece.constData(), got));
        offset += got;
    }
    writer.Commit();
    RemoveLeftovers();
}

// The file stays as the killed save left it, and its old bytes can no longer be restored from the
// copy.
void UnfinishedSave::Discard() {
    RemoveLeftovers();
}
