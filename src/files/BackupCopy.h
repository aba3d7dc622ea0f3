#pragma once

#include "files/PosixFile.h"

#include <QByteArray>

// A complete copy of a file's old bytes, kept in the user's cache folder while the file is
// rewritten in place, so that they can be put back when the rewrite fails.
class BackupCopy {
public:
    // Copies the first length bytes of the open file fd and flushes the copy. Throws a Failure,
    // and leaves no copy behind, when the copy cannot be made whole.
    BackupCopy(int fd, qint64 length);
    // Removes the copy, unless it is kept.
    ~BackupCopy();
    BackupCopy(const BackupCopy&) = delete;
    BackupCopy& operator=(const BackupCopy&) = delete;

    // Writes the old bytes back into fd, cuts it to their length and flushes it. Returns 0 or
    // the errno that stopped it.
    int RestoreInto(int fd) const;
    // Leaves the copy where it is, for the user to recover by hand.
    void Keep() { kept = true; }
    const QByteArray& Path() const { return path; }

private:
    QByteArray path;
    FileDescriptor copy;
    qint64 length = 0;
    bool kept = false;
};

// The folder that holds backup copies: $XDG_CACHE_HOME/Tyloran, or ~/.cache/Tyloran.
QByteArray BackupFolder();
