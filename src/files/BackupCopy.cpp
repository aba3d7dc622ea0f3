/*
 * Guards a rewrite in place by the order of its disk writes: the note goes first, then the copy it
 * names is filled and synced, and only then does the note move on to Writing. The constructor does
 * all of this or throws. Afterwards the caller restores from the copy, marks the save finished or
 * keeps the copy; without Keep, destruction unlinks it.
 */
#include "files/BackupCopy.h"

#include "files/DocumentFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the folder and those above it, for the user alone.
int MakeFolders(const QByteArray& folder) {
    // Searching from 1 skips the root's slash: "/a/b" makes "/a", then, with no slash left, "/a/b"
    // itself.
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash < 0)
            return 0;
    }
}

} // namespace

QByteArray BackupFolder() {
    // Read as bytes, which the system's own folders are; only an absolute folder counts.
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/'))
        cache = qgetenv("HOME") + QByteArrayLiteral("/.cache");
    return cache + QByteArrayLiteral("/Tyloran");
}

int MakeBackupFolder() {
    return MakeFolders(BackupFolder());
}

BackupCopy::BackupCopy(int fd, qint64 bytes, const QByteArray& file, const FileIdentity& before,
                       const SaveStageHook& hook)
    : length(bytes) {
    const QByteArray folder = BackupFolder();
    if (const int error = MakeFolders(folder))
        throw WriteFailure(error);
    note.emplace(folder, QByteArrayLiteral("backup-"),
                 SaveNoteFacts{SaveState::Copying, SaveKind::InPlace, file, before, {}});
    const QByteArray name = note->KeptPath();
    // O_EXCL refuses a name already taken instead of overwriting it; reading is asked for too
    // because RestoreInto reads through this descriptor.
    copy = FileDescriptor(
        ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.IsOpen())
        throw WriteFailure(errno);
    path = name;
    if (hook)
        hook(SaveStage::BackupStarted);
    int error = CopyFileBytes(fd, copy.get(), length);
    if (!error && fsync(copy.get()) != 0)
        error = errno;
    // Only once the note says the copy is whole may the file be touched.
    if (!error)
        error = note->SetState(SaveState::Writing, true);
    // A constructor that throws never reaches its own destructor, so the copy is unlinked here.
    if (error) {
        ::unlink(path.constData());
        throw WriteFailure(error);
    }
    if (hook)
        hook(SaveStage::BackupCopied);
}

BackupCopy::~BackupCopy() {
    if (!kept)
        ::unlink(path.constData());
}

void BackupCopy::Finished() {
    (void)note->SetState(SaveState::Finished, false);
}

void BackupCopy::Keep() {
    kept = true;
    note->Keep();
}

int BackupCopy::RestoreInto(int fd) const {
    if (const int error = CopyFileBytes(copy.get(), fd, length))
        return error;
    // If the rewrite had grown 100 bytes to 150, the last 50 would outlive the copying without
    // this cut.
    if (ftruncate(fd, off_t(length)) != 0 || fsync(fd) != 0)
        return errno;
    return 0;
}
