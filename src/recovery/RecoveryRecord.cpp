/*
 * Collects a document's edits in memory and hands them in batches to a queue, whose tasks do the
 * work on the record file. The edit methods merge small neighbouring changes into the last pending
 * one and keep running estimates of text length and log size, from which Flush chooses between
 * sending the edits and sending a snapshot. After Discard, edits and flushes do nothing.
 */
#include "recovery/RecoveryRecord.h"

#include "recovery/DiskQueue.h"
#include "recovery/RecordFile.h"

namespace {

// Typing grows one insertion; a long one (a paste) is kept apart rather than copied to grow.
constexpr qsizetype LongestGrownInsertion = 4096;
// About what an edit takes on the disk besides its text.
constexpr qint64 EditBytes = 8;

} // namespace

RecoveryRecord::RecoveryRecord(DiskQueue& queue, std::shared_ptr<RecordFile> file,
                               RecordedDocument document, qint64 textLength,
                               std::function<TextSlice()> currentText,
                               std::optional<TextSlice> startText,
                               std::function<qint64()> wallClock, const RecordPolicy& policy)
    : queue(queue), file(std::move(file)), document(std::move(document)),
      currentText(std::move(currentText)), startText(std::move(startText)),
      wallClock(std::move(wallClock)), policy(policy), textLength(textLength) {
    // A start text handed over here goes out with the first batch and is what the edits change, so
    // the record must not name the file as their base.
    if (this->startText)
        this->document.StartsFromFile = false;
    // A text that is neither its file's nor empty, and not handed over, is taken by the first
    // flush, in a pause after typing, rather than by the keystroke that opened the record.
    if (!this->document.StartsFromFile && textLength > 0 && !this->startText && this->currentText)
        this->file->NeedsSnapshot = true;
    lastChange = this->wallClock();
}

RecoveryRecord::~RecoveryRecord() {
    if (discarded)
        return;
    Flush();
    // Posted after the last flush's Append; the task holds its own shared pointer, so the file
    // outlives this object.
    queue.Post([file = file] { file->Release(); });
}

void RecoveryRecord::Touch() {
    lastChange = wallClock();
}

void RecoveryRecord::Insert(qint64 position, const QString& text) {
    if (discarded || text.isEmpty())
        return;
    Touch();
    textLength += text.size();
    logBytes += EditBytes + 2 * text.size();
    // An insertion kept as pieces has an empty Edit.Text, so the end computed from it would be
    // wrong; it is never merged into.
    if (!pending.empty() && !pending.back().Pieces) {
        RecordedEdit& last = pending.back().Edit;
        // "ab" at 5 ends at 7, so "c" at 7 makes it "abc" at 5. The limit is tested before
        // growing, so the result may exceed it.
        if (last.What == RecordedEdit::Insert && last.Position + last.Text.size() == position &&
            last.Text.size() < LongestGrownInsertion) {
            last.Text += text;
            return;
        }
    }
    pending.push_back({{RecordedEdit::Insert, position, 0, text, {}}, std::nullopt});
}

void RecoveryRecord::Insert(qint64 position, const TextSlice& text) {
    if (text.Length() <= LongestGrownInsertion)
        return Insert(position, text.Text());
    if (discarded)
        return;
    Touch();
    textLength += text.Length();
    logBytes += EditBytes + 2 * text.Length();
    pending.push_back({{RecordedEdit::Insert, position, 0, {}, {}}, text});
}

void RecoveryRecord::Remove(qint64 position, qint64 length) {
    if (discarded || length <= 0)
        return;
    Touch();
    textLength -= length;
    logBytes += EditBytes;
    if (!pending.empty() && !pending.back().Pieces) {
        RecordedEdit& last = pending.back().Edit;
        // Typing corrected before a flush: the insertion shrinks.
        if (last.What == RecordedEdit::Insert && position >= last.Position &&
            position + length <= last.Position + last.Text.size()) {
            // With "abcd" inserted at 10, removing 2 at 11 leaves "ad" at 10. The log estimate
            // still counts both changes.
            last.Text.remove(position - last.Position, length);
            if (last.Text.isEmpty())
                pending.pop_back();
            return;
        }
        // Removing 1 at 9 and then 1 at 8 becomes a single removal of 2 at 8.
        if (last.What == RecordedEdit::Remove && position + length == last.Position) {
            last.Position = position; // Backspace after Backspace
            last.Length += length;
            return;
        }
        if (last.What == RecordedEdit::Remove && position == last.Position) {
            last.Length += length; // Delete after Delete
            return;
        }
    }
    pending.push_back({{RecordedEdit::Remove, position, length, {}, {}}, std::nullopt});
}

void RecoveryRecord::ReplaceEach(qint64 length, const QString& text,
                                 std::vector<qint64> positions) {
    if (discarded || positions.empty())
        return;
    Touch();
    // Three places where 2 units become 5 lengthen the text by 9.
    textLength += qint64(positions.size()) * (text.size() - length);
    logBytes += EditBytes + 2 * text.size() + 3 * qint64(positions.size());
    pending.push_back(
        {{RecordedEdit::ReplaceEach, 0, length, text, std::move(positions)}, std::nullopt});
}

bool RecoveryRecord::WantsFlush() const {
    return !discarded && (!pending.empty() || startText || (currentText && file->NeedsSnapshot));
}

void RecoveryRecord::Flush() {
    if (discarded)
        return;
    // The request is taken and cleared in one step, so one raised later stays for the next flush.
    // Otherwise size decides: with the default slack, a text of 1000 units gets a snapshot once
    // the log passes 67536 bytes.
    const bool snapshot = currentText && (file->NeedsSnapshot.exchange(false) ||
                                          logBytes > 2 * textLength + policy.SnapshotSlack);
    if (!snapshot && pending.empty() && !startText)
        return;
    PendingBatch batch{document, std::move(startText), {}, lastChange};
    // A moved-from optional still holds a value, so without this reset WantsFlush would stay true
    // and the next flush would send a start text again.
    startText.reset();
    if (snapshot) {
        // The current text must already include every edit reported here, because the pending ones
        // are dropped as part of it; sending them too would apply them twice.
        batch.Snapshot = currentText();
        textLength = batch.Snapshot->Length();
        pending.clear();
        logBytes = 0;
    } else {
        batch.Edits = std::move(pending);
        pending.clear();
    }
    // The batch already has its own copy of the document, so this shows from the next batch on.
    if (batch.Snapshot)
        document.StartsFromFile = false;
    queue.Post(
        [file = file, batch = std::move(batch)]() mutable { file->Append(std::move(batch)); });
}

void RecoveryRecord::Discard() {
    if (discarded)
        return;
    // Set before the removal is posted, so that neither a later flush nor the destructor queues
    // more work for the file.
    discarded = true;
    pending.clear();
    startText.reset();
    queue.Post([file = file] { file->Remove(); });
}

qint64 RecoveryRecord::BytesWritten() const {
    return file->BytesWritten;
}

int RecoveryRecord::BatchesWritten() const {
    return file->Batches;
}

int RecoveryRecord::LastError() const {
    return file->LastError;
}
