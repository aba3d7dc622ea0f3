/*
 * Passes creates, writes, truncations, renames and removals to the real disk while keeping account
 * of what is durable, then at ApplyCut rewrites the real files to what a power loss could leave.
 * Sync makes a file's bytes durable, and SyncFolder makes the creations, renames and removals in
 * that folder durable; ApplyCut takes back the rest. PowerOn decides whether a call goes through,
 * and past the cut calls fail with EIO and do nothing. One mutex guards the counts and the tables.
 */
#include "UnsyncedDisk.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void UnsyncedDisk::CutAt(int call) {
    const std::lock_guard lock(mutex);
    // Counted from now: with calls at 5, CutAt(2) lets two more through and fails the third and
    // those after it.
    cutAt = calls + call;
}

int UnsyncedDisk::Calls() const {
    const std::lock_guard lock(mutex);
    return calls;
}

// Takes no lock itself, so callers hold mutex first. While cutAt is negative, calls go through
// without being counted.
bool UnsyncedDisk::PowerOn() {
    return cutAt < 0 || calls++ < cutAt;
}

QByteArray UnsyncedDisk::PathOf(int fd) {
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t got = ::readlink(link.constData(), path.data(), size_t(path.size()));
    // readlink adds no terminator and returns -1 on failure, so the buffer is cut to the length
    // got, or to empty.
    path.truncate(qMax<ssize_t>(0, got));
    return path;
}

quint64 UnsyncedDisk::InodeOf(int fd) {
    struct stat facts {};
    return ::fstat(fd, &facts) == 0 ? quint64(facts.st_ino) : 0;
}

int UnsyncedDisk::Create(int folder, const QByteArray& name) {
    const std::lock_guard lock(mutex);
    if (!PowerOn())
        return -EIO;
    const int fd = RealRecordDisk().Create(folder, name);
    // Keyed by inode, which a rename keeps. The file starts with no durable name and nothing
    // synced, so a cut removes it unless SyncFolder follows.
    if (fd >= 0)
        files.insert(InodeOf(fd), {PathOf(folder), name, QByteArray(), 0});
    return fd;
}

int UnsyncedDisk::Write(int fd, QByteArrayView bytes, qint64 offset) {
    const std::lock_guard lock(mutex);
    return PowerOn() ? RealRecordDisk().Write(fd, bytes, offset) : EIO;
}

int UnsyncedDisk::Truncate(int fd, qint64 size) {
    const std::lock_guard lock(mutex);
    return PowerOn() ? RealRecordDisk().Truncate(fd, size) : EIO;
}

int UnsyncedDisk::Sync(int fd) {
    const std::lock_guard lock(mutex);
    if (!PowerOn())
        return EIO;
    // What is synced is this fake's to say; the real disk need not wait.
    struct stat facts {};
    if (::fstat(fd, &facts) != 0)
        return errno;
    if (files.contains(quint64(facts.st_ino)))
        files[quint64(facts.st_ino)].SyncedSize = facts.st_size;
    return 0;
}

int UnsyncedDisk::Rename(int folder, const QByteArray& from, const QByteArray& to) {
    const std::lock_guard lock(mutex);
    if (!PowerOn())
        return EIO;
    const int error = RealRecordDisk().Rename(folder, from, to);
    if (!error) {
        const QByteArray path = PathOf(folder);
        for (Tracked& file : files)
            if (file.Folder == path && file.Name == from)
                file.Name = to;
    }
    return error;
}

int UnsyncedDisk::Remove(int folder, const QByteArray& name) {
    const std::lock_guard lock(mutex);
    if (!PowerOn())
        return EIO;
    // Kept aside until the removal is synced, so that a cut can bring the file back.
    const QByteArray kept = stash + "/removed-" + QByteArray::number(++stashed);
    const QByteArray path = PathOf(folder);
    // A hard link keeps the same inode, so the bytes and the tracking survive the removal.
    if (::linkat(folder, name.constData(), AT_FDCWD, kept.constData(), 0) != 0)
        return errno;
    const int error = RealRecordDisk().Remove(folder, name);
    if (error) {
        ::unlink(kept.constData());
        return error;
    }
    removals.append({path, name, kept});
    return 0;
}

int UnsyncedDisk::SyncFolder(int folder) {
    const std::lock_guard lock(mutex);
    if (!PowerOn())
        return EIO;
    const QByteArray path = PathOf(folder);
    for (Tracked& file : files)
        if (file.Folder == path)
            file.DurableName = file.Name;
    // From the end, since removeAt shifts the entries after it.
    for (qsizetype i = removals.size() - 1; i >= 0; --i)
        if (removals[i].Folder == path) {
            ::unlink(removals[i].Stashed.constData());
            removals.removeAt(i);
        }
    return 0;
}

void UnsyncedDisk::ApplyCut(Loss loss, QRandomGenerator& random) {
    const std::lock_guard lock(mutex);
    // Names removed come back first, with what of their bytes was synced.
    for (const Removal& removal : removals) {
        const QByteArray path = removal.Folder + '/' + removal.Name;
        (void)::link(removal.Stashed.constData(), path.constData());
        ::unlink(removal.Stashed.constData());
    }
    removals.clear();
    for (const Tracked& file : files) {
        const QByteArray path = file.Folder + '/' + file.Name;
        struct stat facts {};
        // Files brought back above are found by path here and cut like the rest; one still missing
        // is skipped.
        if (::lstat(path.constData(), &facts) != 0)
            continue;
        // Without a durable name the file was created since the last sync of its folder, so it
        // goes whole, even if its bytes were synced.
        if (file.DurableName.isEmpty()) {
            ::unlink(path.constData());
            continue;
        }
        if (file.DurableName != file.Name)
            ::rename(path.constData(),
                     QByteArray(file.Folder + '/' + file.DurableName).constData());
        const QByteArray durable = file.Folder + '/' + file.DurableName;
        qint64 kept = file.SyncedSize;
        const qint64 unsynced = qint64(facts.st_size) - file.SyncedSize;
        // With 100 bytes synced of 160, a random 0 to 60 more survive; the + 1 is there because
        // bounded excludes its upper limit.
        if (loss != Loss::All && unsynced > 0)
            kept += qint64(random.bounded(quint64(unsynced) + 1));
        if (::truncate(durable.constData(), off_t(kept)) != 0)
            continue;
        if (loss == Loss::Garbled && kept > file.SyncedSize) {
            const int fd = ::open(durable.constData(), O_WRONLY | O_CLOEXEC);
            // Falls in the part that was not synced, as synced bytes must survive: with 100 synced
            // and 130 kept, from 100 to 129.
            const qint64 at =
                file.SyncedSize + qint64(random.bounded(quint64(kept - file.SyncedSize)));
            const char garbage = char(random.bounded(256));
            if (fd >= 0) {
                (void)::pwrite(fd, &garbage, 1, off_t(at));
                ::close(fd);
            }
        }
    }
    files.clear();
}
