#pragma once

#include "files/DocumentFormat.h"
#include "platform/Failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// The file system as documents meet it: a file read block by block with its checks, a file
// replaced from pieces, and what a path names now. PosixFileSystem is the real one; tests hand a
// fake that injects faults. Every member throws a Failure (platform/Failure.h): 53 when nothing
// is at the path, 75 when the path names something other than a file (a folder, device, FIFO or
// socket, which are never opened) or cannot be opened as asked, 76 when the folder is gone, 57 on
// an I/O error, 61 when the disk is full, 7 when the file cannot be held in memory.

// Which file a path named when it was read or written, and in what state. Another program that
// rewrites, replaces or deletes the file changes one of these.
struct FileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedSeconds = 0;
    qint64 ModifiedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a path names now.
struct PathState {
    enum Kind {
        File,   // a file, whose identity is given
        NoFile, // nothing, in a folder that is there
        Other,  // a folder, device, FIFO or socket, or a folder that cannot be reached
    };
    Kind What = Other;
    FileIdentity Identity;
};

// Whether saving would overwrite or recreate a file other than the one remembered: the path
// now names another file, the same one changed, or nothing. A path that names no file at all
// is left to the save to report.
bool ChangedSince(const FileIdentity& remembered, const PathState& now);

// A failure 57 that reading the file again, as it is now, may get past.
class FileChanged : public Failure {
public:
    FileChanged() : Failure(MakeFailure(ErrorNumber::DeviceIO)) {}
};

struct FileContent {
    QByteArray Bytes;
    FileIdentity Identity; // of the file read, as it was when the read began
};

// A file open for reading, handed out block by block; Rewind reads the same open file again
// from its first byte. A read fails as the file system's members do; a file another program
// changes while it is open throws FileChanged, so that two passes never give bytes of two
// versions.
class FileReader : public ByteBlocks {
public:
    // Of the file opened, as it was then.
    virtual FileIdentity Identity() const = 0;
};

// Replaces a file's bytes, or creates it, from pieces. The old file stays whole until Commit has
// written and flushed every byte; a writer destroyed without Commit, or any failure, leaves it
// as it was.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    // Each piece reaches the file whole, or the write fails.
    virtual void Write(QByteArrayView piece) = 0;
    // Drops what was written so far, to write the file anew.
    virtual void Restart() = 0;
    // Makes the written bytes the file's; returns the identity of the file written.
    virtual FileIdentity Commit() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The length in bytes of the file at path.
    virtual qint64 FileLength(const QString& path) = 0;
    // The file opened for reading. Whether its text fits in the memory available is for the
    // loader to judge (files/DocumentStorage.h).
    virtual std::unique_ptr<FileReader> OpenFile(const QString& path) = 0;
    // What path names now; never fails.
    virtual PathState StateOf(const QString& path) = 0;
    // Whether a file (not a folder) is at path and the user may not write to it; never fails.
    virtual bool IsReadOnly(const QString& path) = 0;
    // A writer that replaces the file at path, or creates it. A read-only file fails with 75.
    virtual std::unique_ptr<FileWriter> ReplaceFile(const QString& path) = 0;
};
