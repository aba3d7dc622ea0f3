#pragma once

#include "files/FileSystem.h"
#include "files/PosixFile.h"
#include "files/SaveNote.h"
#include "files/SaveStage.h"

#include <QByteArray>

#include <optional>

// A complete copy of a file's old bytes, kept in the user's cache folder while the file is
// rewritten in place, so that they can be put back when the rewrite fails, or offered back
// when the editor is killed midway (files/SaveLeftovers.h). Beside it, a note (SaveNote) says
// which file it is of and how far the save got.
class BackupCopy {
public:
    // Copies the first length bytes of the open file fd, the file at path (links followed)
    // whose identity is before, and syncs the copy and the note that says it is whole. Throws a
    // Failure, and leaves nothing behind, when the copy cannot be made whole.
    BackupCopy(int fd, qint64 length, const QByteArray& path, const FileIdentity& before,
               const SaveStageHook& hook);
    // Removes the copy and its note, unless they are kept.
    ~BackupCopy();
    BackupCopy(const BackupCopy&) = delete;
    BackupCopy& operator=(const BackupCopy&) = delete;

    // Writes the old bytes back into fd, cuts it to their length and flushes it. Returns 0 or
    // the errno that stopped it.
    int RestoreInto(int fd) const;
    // The file is whole again, new or old: the copy is no longer needed.
    void Finished();
    // Leaves the copy and its note where they are, for the user to recover.
    void Keep();
    const QByteArray& Path() const { return path; }

private:
    std::optional<SaveNote> note;
    QByteArray path;
    FileDescriptor copy;
    qint64 length = 0;
    bool kept = false;
};

// The folder that holds backup copies: $XDG_CACHE_HOME/Tyloran, or ~/.cache/Tyloran.
QByteArray BackupFolder();
// Makes it, and the folders above it, for the user alone where missing. Returns 0 or an errno.
int MakeBackupFolder();
