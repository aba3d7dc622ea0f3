/*
 * Carries out the record files' disk calls with POSIX ones and turns their -1 and errno into the
 * results the interface promises. One object without state, made at first use, serves every caller
 * of RealRecordDisk.
 */
#include "recovery/RecordDisk.h"

#include "files/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

int Result(int returned) {
    return returned == 0 ? 0 : errno;
}

class PosixRecordDisk : public RecordDisk {
public:
    int Create(int folder, const QByteArray& name) override {
        // O_EXCL makes an existing name, a link included, an error rather than a file to reuse;
        // 0600 keeps other users out from the start.
        const int fd = ::openat(folder, name.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0 ? fd : -errno;
    }
    int Write(int fd, QByteArrayView bytes, qint64 offset) override {
        return WriteAllAt(fd, bytes.data(), bytes.size(), offset);
    }
    int Truncate(int fd, qint64 size) override { return Result(::ftruncate(fd, off_t(size))); }
    // fdatasync may leave out the times but does sync a changed size, without which appended bytes
    // could not be read back.
    int Sync(int fd) override { return Result(::fdatasync(fd)); }
    int Rename(int folder, const QByteArray& from, const QByteArray& to) override {
        return Result(::renameat(folder, from.constData(), folder, to.constData()));
    }
    int Remove(int folder, const QByteArray& name) override {
        return Result(::unlinkat(folder, name.constData(), 0));
    }
    int SyncFolder(int folder) override { return Result(::fsync(folder)); }
};

} // namespace

RecordDisk& RealRecordDisk() {
    static PosixRecordDisk disk;
    return disk;
}
