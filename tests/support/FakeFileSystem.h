#pragma once

#include "files/FileSystem.h"

#include <QHash>
#include <QMetaType>
#include <QSet>

#include <cerrno>

// A file system in memory for tests, whose faults are set before the command runs. Files are
// replaced whole at Commit, as the real one replaces them; each faulty call fails as the real
// one would fail on that operating-system error, once.
class FakeFileSystem : public FileSystem {
public:
    // Puts a file at path, as another program would: a file of its own identity.
    void PutFile(const QString& path, const QByteArray& bytes);
    void RemoveFile(const QString& path);
    // Makes the file at path read-only: Save refuses it, and a writer for it fails with EACCES.
    void MakeReadOnly(const QString& path);
    bool Exists(const QString& path) const;
    // The bytes at path; empty when nothing is there.
    QByteArray Bytes(const QString& path) const;

    int ReadError = 0;              // errno of the next read
    qint64 ReadErrorAt = 0;         // that read is the one reaching this byte of the file
    qsizetype BlockBytes = 4096;    // the most a read hands out
    int Rewinds = 0;                // reads started again from the first byte
    int GrowsWhileRead = 0;         // reads that end finding a line appended to the file
    bool VanishAfterLength = false; // the file goes once its length has been asked
    int OpenError = 0;              // errno of making the next writer
    qint64 WriteFailsAfter = -1;    // the next writer fails once this many bytes are written
    int WriteError = ENOSPC;        // with this errno
    int CommitError = 0;            // errno of the next commit
    int Commits = 0;                // commits that replaced a file

    qint64 FileLength(const QString& path) override;
    std::unique_ptr<FileReader> OpenFile(const QString& path) override;
    PathState StateOf(const QString& path) override;
    bool IsReadOnly(const QString& path) override;
    std::unique_ptr<FileWriter> ReplaceFile(const QString& path) override;

private:
    friend class FakeFileWriter;
    friend class FakeFileReader;
    struct File {
        QByteArray Bytes;
        FileIdentity Identity;
    };
    const File& Find(const QString& path) const;
    void Store(const QString& path, const QByteArray& bytes);

    QHash<QString, File> files;
    QSet<QString> readOnly;
    quint64 nextInode = 1;
};

// A fault set on the file system before a command runs, as a column of a test's table.
using Fault = void (*)(FakeFileSystem& files);
Q_DECLARE_METATYPE(Fault)
