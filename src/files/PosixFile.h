#pragma once

#include "files/FileSystem.h"

#include <QByteArray>

#include <utility>

struct stat;

// Small helpers over POSIX file calls. Paths are bytes here (see platform/NativePath.h): Qt's
// file classes convert names with QFile::encodeName, which loses bytes that are not UTF-8.

// Owns a file descriptor and closes it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    void Close();

private:
    int fd = -1;
};

FileIdentity IdentityOf(const struct stat& facts);

// Writes all size bytes at offset, going on after interruptions and short writes. Returns 0, or
// the errno of the write that failed (ENOSPC for a write that took nothing).
int WriteAllAt(int fd, const char* data, qint64 size, qint64 offset);

// Copies length bytes from the start of one file to the start of another. Returns 0 or an
// errno; EIO when the source ends early.
int CopyFileBytes(int from, int to, qint64 length);

// Takes a lock on the open file: exclusive, or shared. Returns false at once, without waiting,
// when another open file holds a lock that conflicts, or locks cannot be had. Locks belong to
// the open file, not the process, and go when it is closed; so two editors, or two openings
// within one, exclude each other. Editors lock what they are writing (a temporary file, a
// save's note, a recovery record) so that another can tell theirs from a dead editor's.
bool TryLock(int fd, bool exclusive);

// The file a path ends at once its symbolic links are followed; the path itself when nothing
// is there yet. Returns the errno that stopped it in error.
QByteArray FollowLinks(QByteArray path, int& error);

// The folder of a path and the name within it: "." for a bare name.
struct FolderAndName {
    QByteArray Folder;
    QByteArray Name;
};
FolderAndName SplitPath(const QByteArray& path);
