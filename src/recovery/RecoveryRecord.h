#pragma once

#include "recovery/RecordFormat.h"
#include "recovery/RecordPolicy.h"
#include "text/TextBuffer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DiskQueue;
class RecordFile;

// The recovery record of one document with unsaved changes, on the window's thread. Each edit
// is kept in memory (no disk I/O, no copy of the text); Flush hands them to the disk's thread,
// which appends and syncs them. The record is never deleted but by Discard. Made by
// RecoveryStore::Open; the store outlives it.
class RecoveryRecord {
public:
    // Flushes what is pending and lets go of the record, which stays on the disk to be offered
    // back as if this editor had died.
    ~RecoveryRecord();
    RecoveryRecord(const RecoveryRecord&) = delete;
    RecoveryRecord& operator=(const RecoveryRecord&) = delete;

    // The edits, in the order made, positions in UTF-16 units of the text just before each.
    void Insert(qint64 position, const QString& text);
    // As above, for the buffer's pieces: a long run is kept as they are, never copied here.
    void Insert(qint64 position, const TextSlice& text);
    void Remove(qint64 position, qint64 length);
    // Replace All: at each position (ascending, apart by at least length), length units become
    // text. Costs the positions and the text once, however long the document.
    void ReplaceEach(qint64 length, const QString& text, std::vector<qint64> positions);

    // Whether a flush has something to write.
    bool WantsFlush() const;
    // Hands the edits so far to the disk's thread; returns at once. Where the log has outgrown
    // the text, or the record can no longer rebuild it, the text itself is taken instead: its
    // pieces, shared, which the disk's thread encodes.
    void Flush();
    // Removes the record once what was handed to the disk is written: after a save, a discard
    // or a normal exit. Edits after it are ignored.
    void Discard();

    // Figures from the disk's thread, as of its last job.
    qint64 BytesWritten() const;
    int BatchesWritten() const;
    int LastError() const;

private:
    friend class RecoveryStore;
    RecoveryRecord(DiskQueue& queue, std::shared_ptr<RecordFile> file, RecordedDocument document,
                   qint64 textLength, std::function<TextSlice()> currentText,
                   std::optional<TextSlice> startText, std::function<qint64()> wallClock,
                   const RecordPolicy& policy);
    void Touch();

    DiskQueue& queue;
    std::shared_ptr<RecordFile> file;
    RecordedDocument document;
    std::function<TextSlice()> currentText;
    std::optional<TextSlice> startText;
    std::function<qint64()> wallClock;
    RecordPolicy policy;
    std::vector<PendingEdit> pending;
    qint64 textLength = 0;
    qint64 logBytes = 0; // about what the edits since the last snapshot take on the disk
    qint64 lastChange = 0;
    bool discarded = false;
};
