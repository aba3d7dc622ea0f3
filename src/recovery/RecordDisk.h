#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The calls with which recovery records reach the disk, so that tests can drop what was not
// synced, as a power cut would. Files are named by a folder's descriptor and a name; each call
// returns 0 (or a descriptor) on success and an errno on failure (Create: minus the errno).
class RecordDisk {
public:
    virtual ~RecordDisk() = default;
    // A new file for the user alone, which must not exist yet; never follows a link.
    virtual int Create(int folder, const QByteArray& name) = 0;
    virtual int Write(int fd, QByteArrayView bytes, qint64 offset) = 0;
    virtual int Truncate(int fd, qint64 size) = 0;
    virtual int Sync(int fd) = 0;
    virtual int Rename(int folder, const QByteArray& from, const QByteArray& to) = 0;
    virtual int Remove(int folder, const QByteArray& name) = 0;
    // Makes the names created, renamed and removed in the folder last.
    virtual int SyncFolder(int folder) = 0;
};

// The real disk.
RecordDisk& RealRecordDisk();
