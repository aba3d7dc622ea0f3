#pragma once

#include "files/PosixFile.h"
#include "recovery/RecordFormat.h"
#include "recovery/RecordPolicy.h"

#include <QByteArray>

#include <atomic>
#include <optional>
#include <vector>

class RecordDisk;

// What one flush hands to the disk's thread.
struct PendingBatch {
    RecordedDocument Document;
    // The whole text, which the edits after it change: the record starts a new generation. The
    // buffer's own pieces, which no edit changes: the disk's thread reads them while the
    // window's edits on.
    std::optional<TextSlice> Snapshot;
    std::vector<PendingEdit> Edits;
    qint64 LastChangeMilliseconds = 0;
};

// A record's files on the disk's side. Append, Remove and Release run on the disk's thread only
// (DiskQueue); the flags are read on the window's.
class RecordFile {
public:
    RecordFile(int folder, RecordDisk& disk, const RecordPolicy& policy)
        : folder(folder), disk(disk), policy(policy) {}

    // Writes the batch after the whole ones and syncs it. The first batch creates the file,
    // locked from its birth; a batch with a snapshot writes a new generation and then removes
    // the old one. On failure the file is cut back to its whole batches.
    void Append(PendingBatch batch);
    // Removes the record's files, then lets go of them.
    void Remove();
    // Lets go of the record's files and leaves them for a later editor to offer back.
    void Release();

    // Set when the record can no longer rebuild the text from what it holds (its file changed,
    // or a write failed): the next flush should bring a snapshot.
    std::atomic<bool> NeedsSnapshot{false};
    std::atomic<int> LastError{0};
    std::atomic<qint64> BytesWritten{0};
    std::atomic<int> Batches{0};

private:
    bool Start(quint64 id, quint64 generation);
    void CheckFile(const RecordedDocument& document, BatchEncoder& batch, bool firstBatch);
    bool WriteFrame(const BatchEncoder& batch);

    int folder;
    RecordDisk& disk;
    RecordPolicy policy;
    FileDescriptor file;
    QByteArray name;
    qint64 size = 0;
    quint64 generation = 0;
    bool holdsDocument = false;
    FileDescriptor loadedFile; // held while the record names a file too large to copy
    bool fileSettled = false;  // copied, or given up for a snapshot
};

// The name of a record's file, which says whose document it is and of which generation.
QByteArray RecordName(quint64 id, quint64 generation);
// The document id and generation a record's name gives; nothing for another name.
std::optional<std::pair<quint64, quint64>> ParseRecordName(const QByteArray& name);
