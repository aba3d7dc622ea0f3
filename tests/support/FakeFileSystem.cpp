/*
 * Keeps whole files in a hash by path and hands out readers and writers over them. A writer
 * gathers its bytes in a buffer of its own and touches the hash only in Commit, through Store; a
 * reader serves a copy taken at open. Both hold a reference to the file system, from which they
 * take the faults to raise and to which they report counts, so it must outlive them. A one-time
 * error is reset as it is thrown, so a retry goes through.
 */
#include "FakeFileSystem.h"

#include "files/DocumentFile.h"

#include <cerrno>
#include <utility>

class FakeFileWriter : public FileWriter {
public:
    FakeFileWriter(FakeFileSystem& files, const QString& path) : files(files), path(path) {}

    void Write(QByteArrayView piece) override {
        // The limit is on the bytes gathered since the last Restart, and reaching it exactly is
        // still allowed. With WriteFailsAfter 10 and 8 bytes gathered, a piece of 5 adds 2 and
        // throws.
        if (files.WriteFailsAfter >= 0 && bytes.size() + piece.size() > files.WriteFailsAfter) {
            // What fits reaches the file; the rest does not.
            bytes += piece.first(files.WriteFailsAfter - bytes.size());
            files.WriteFailsAfter = -1;
            throw WriteFailure(files.WriteError);
        }
        bytes += piece;
    }
    void Restart() override { bytes.clear(); }
    FileIdentity Commit() override {
        if (const int error = std::exchange(files.CommitError, 0))
            throw WriteFailure(error);
        files.Store(path, bytes);
        ++files.Commits;
        return files.Find(path).Identity;
    }

private:
    FakeFileSystem& files;
    QString path;
    QByteArray bytes;
};

// Reads the bytes the file had when opened, as an open descriptor keeps a file that is replaced.
class FakeFileReader : public FileReader {
public:
    FakeFileReader(FakeFileSystem& files, const QString& path, const QByteArray& bytes,
                   const FileIdentity& identity)
        : files(files), path(path), bytes(bytes), identity(identity) {}

    FileIdentity Identity() const override { return identity; }
    void Rewind() override {
        ++files.Rewinds;
        offset = 0;
    }
    QByteArrayView Next() override {
        qsizetype size = qMin(files.BlockBytes, bytes.size() - offset);
        // With ReadErrorAt 5000 and blocks of 4096, the reads give 4096 bytes, then 904, then
        // throw; a position past the end of the file is never reached.
        if (files.ReadError) {
            // The bytes before the fault come first, as a short read.
            if (offset >= files.ReadErrorAt)
                throw ReadFailure(std::exchange(files.ReadError, 0));
            size = qMin(size, files.ReadErrorAt - offset);
        }
        // An empty view marks the end, and the file grows just there. This reader keeps its old
        // bytes, so the new line is seen only by opening the file again.
        if (size == 0 && files.GrowsWhileRead > 0) {
            --files.GrowsWhileRead;
            files.Store(path, bytes + "grown\n");
            throw FileChanged();
        }
        const QByteArrayView next = QByteArrayView(bytes).sliced(offset, size);
        offset += size;
        return next;
    }

private:
    FakeFileSystem& files;
    QString path;
    QByteArray bytes;
    FileIdentity identity;
    qsizetype offset = 0;
};

void FakeFileSystem::PutFile(const QString& path, const QByteArray& bytes) {
    Store(path, bytes);
}

void FakeFileSystem::RemoveFile(const QString& path) {
    files.remove(path);
    readOnly.remove(path);
}

void FakeFileSystem::MakeReadOnly(const QString& path) {
    readOnly.insert(path);
}

bool FakeFileSystem::IsReadOnly(const QString& path) {
    // The mark belongs to the path, so it may be set before the file is put there, and it counts
    // only while a file exists.
    return files.contains(path) && readOnly.contains(path);
}

bool FakeFileSystem::Exists(const QString& path) const {
    return files.contains(path);
}

QByteArray FakeFileSystem::Bytes(const QString& path) const {
    return files.value(path).Bytes;
}

const FakeFileSystem::File& FakeFileSystem::Find(const QString& path) const {
    const auto found = files.constFind(path);
    if (found == files.constEnd())
        throw ReadFailure(ENOENT);
    return *found;
}

void FakeFileSystem::Store(const QString& path, const QByteArray& bytes) {
    // Every file written is a new one, as a rename makes it.
    const quint64 inode = nextInode++;
    // The inode number also fills a second field, so storing equal bytes twice still gives two
    // different identities.
    files.insert(path, {bytes, {1, inode, bytes.size(), qint64(inode), 0}});
}

qint64 FakeFileSystem::FileLength(const QString& path) {
    const qint64 length = Find(path).Bytes.size();
    if (std::exchange(VanishAfterLength, false))
        files.remove(path);
    return length;
}

std::unique_ptr<FileReader> FakeFileSystem::OpenFile(const QString& path) {
    const File& file = Find(path);
    return std::make_unique<FakeFileReader>(*this, path, file.Bytes, file.Identity);
}

PathState FakeFileSystem::StateOf(const QString& path) {
    const auto found = files.constFind(path);
    if (found == files.constEnd())
        return {PathState::NoFile, {}};
    return {PathState::File, found->Identity};
}

std::unique_ptr<FileWriter> FakeFileSystem::ReplaceFile(const QString& path) {
    if (const int error = std::exchange(OpenError, 0))
        throw WriteFailure(error);
    if (IsReadOnly(path))
        throw WriteFailure(EACCES);
    return std::make_unique<FakeFileWriter>(*this, path);
}
