#pragma once

#include "recovery/RecordDisk.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRandomGenerator>

#include <mutex>

// The real disk, but with a power cut that can be called, as LevelDB's fault-injection Env
// has: what was written and not synced is lost, and so are names created, renamed or removed
// since their folder was last synced. Until the cut every call goes through; from the call
// chosen on, each fails with EIO, as a machine that has lost its power writes nothing more.
// Stash: a folder of the test's own, on the same file system, that keeps removed files until
// their removal is synced. Syncs wait for nothing: what they make last is this fake's to keep.
class UnsyncedDisk : public RecordDisk {
public:
    explicit UnsyncedDisk(const QByteArray& stash) : stash(stash) {}

    // What becomes of the bytes written and not synced at the cut.
    enum class Loss {
        All,     // dropped
        Some,    // a random part of them reached the disk
        Garbled, // a random part of them reached the disk, wrong
    };
    // The power goes at the given call from now (0: the next one).
    void CutAt(int call);
    // Calls made so far.
    int Calls() const;
    // Leaves the files as the disk would hold them after the cut.
    void ApplyCut(Loss loss, QRandomGenerator& random);

    int Create(int folder, const QByteArray& name) override;
    int Write(int fd, QByteArrayView bytes, qint64 offset) override;
    int Truncate(int fd, qint64 size) override;
    int Sync(int fd) override;
    int Rename(int folder, const QByteArray& from, const QByteArray& to) override;
    int Remove(int folder, const QByteArray& name) override;
    int SyncFolder(int folder) override;

private:
    struct Tracked {
        QByteArray Folder; // path
        QByteArray Name;
        QByteArray DurableName; // empty: its name is not durable yet
        qint64 SyncedSize = 0;
    };
    struct Removal {
        QByteArray Folder;
        QByteArray Name;
        QByteArray Stashed;
    };
    bool PowerOn();
    static QByteArray PathOf(int fd);
    static quint64 InodeOf(int fd);

    mutable std::mutex mutex;
    QByteArray stash;
    QHash<quint64, Tracked> files; // by inode
    QList<Removal> removals;       // not yet synced
    int calls = 0;
    int cutAt = -1;
    int stashed = 0;
};
