#pragma once

#include "files/PosixFile.h"
#include "recovery/DiskQueue.h"
#include "recovery/RecordDisk.h"
#include "recovery/RecordFolder.h"
#include "recovery/RecordFormat.h"
#include "recovery/RecordPolicy.h"
#include "recovery/RecoveryRecord.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

// A record that no running editor holds, as listed for the user to recover or discard.
struct RecordSummary {
    QList<QByteArray> Names;  // the files of each of its generations, newest first
    bool HasDocument = false; // false when even the document could not be read
    RecordedDocument Document;
    qint64 LastChangeMilliseconds = 0;
    bool Damaged = false; // something of it was lost: a torn tail or damaged bytes
};

class ClaimedRecord;

// The folder of recovery records ($XDG_STATE_HOME/Tyloran/recovery), for the user alone, and
// the thread that writes them. Each editor holds its records locked while it runs, so that
// another editor lists only those whose editor is gone, and takes none that is held.
class RecoveryStore {
public:
    // Opens the folder, making it (mode 0700) where missing. Throws a Failure when it is a
    // link, not a folder, or not the user's.
    explicit RecoveryStore(const QByteArray& folder = DefaultRecoveryFolder(),
                           RecordDisk& disk = RealRecordDisk(), const RecordPolicy& policy = {});
    // Waits for the writes queued, so that nothing handed to the disk is lost at exit.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    const QByteArray& Folder() const { return folderPath; }

    // A record of a document whose first unsaved change is about to be made; nothing reaches
    // the disk before its first flush. textLength: the text's length now. currentText gives the
    // whole text's pieces when a snapshot is due (called on this thread, at a flush; the disk's
    // thread encodes them). startText: the text the edits to come start from, when it is neither
    // its file's (document.StartsFromFile) nor empty; it is the record's first snapshot. Where
    // the text is neither and none is given, the first flush takes the text as it is then.
    std::unique_ptr<RecoveryRecord> Open(RecordedDocument document, qint64 textLength,
                                         std::function<TextSlice()> currentText,
                                         std::optional<TextSlice> startText = std::nullopt);

    // Records that no running editor holds, most recently changed first. Reads them through,
    // checking every batch, but keeps none of their texts.
    QList<RecordSummary> LeftBehind() const;
    // Takes a record left behind, so that no other editor can; nothing when another has it or
    // it has gone.
    std::unique_ptr<ClaimedRecord> Claim(const RecordSummary& record);

    // Returns once every write queued before the call is on the disk.
    void WaitForDisk();
    // The clock of the last change times, milliseconds since the epoch.
    void SetWallClock(std::function<qint64()> clock) { wallClock = std::move(clock); }
    // A new document id, unlike any other editor's.
    static quint64 NewDocumentId();

private:
    friend class ClaimedRecord;
    QByteArray folderPath;
    FileDescriptor folder;
    RecordDisk& disk;
    RecordPolicy policy;
    std::function<qint64()> wallClock;
    DiskQueue queue; // last, so that it stops before what its jobs use goes
};

// A record taken from those left behind: held locked, so that no other editor offers it, until
// it is discarded or let go. Letting go (destruction) leaves it on the disk.
class ClaimedRecord {
public:
    ~ClaimedRecord();
    ClaimedRecord(const ClaimedRecord&) = delete;
    ClaimedRecord& operator=(const ClaimedRecord&) = delete;

    // What the newest generation that can be read holds.
    RecordContents Read() const;
    // Removes the record's files, after any write queued before (a new record of the document
    // recovered, say, so that the text is on the disk in one record or the other throughout).
    void Discard();

private:
    friend class RecoveryStore;
    ClaimedRecord(RecoveryStore& store, QList<QByteArray> names, std::vector<FileDescriptor> fds);

    RecoveryStore& store;
    QList<QByteArray> names;
    std::shared_ptr<std::vector<FileDescriptor>> files;
    bool discarded = false;
};
