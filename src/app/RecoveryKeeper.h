#pragma once

#include "recovery/RecordFormat.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/RecoveryStore.h"
#include "text/UndoHistory.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class Document;
class FlushTimer;
class TextView;

// Keeps the recovery record of the window's document while it has unsaved changes: each change
// of the text goes to the record in memory, and a pause in typing hands it to the disk's thread,
// so that no keystroke waits on the disk. Once the document has no unsaved changes left (saved,
// discarded, new, loaded, or closed normally) the record goes.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // Records into the folder given, or the user's own (recovery/RecordFolder.h). When that
    // cannot be opened it says so on stderr and keeps nothing.
    RecoveryKeeper(Document& document, TextView& view, QObject* parent = nullptr);
    ~RecoveryKeeper() override;

    // Nothing when the folder could not be opened.
    RecoveryStore* Store() const { return store.get(); }
    // The record of the document's unsaved changes, while there are some.
    RecoveryRecord* Record() const { return record.get(); }

    // After each change of the text, as made on the buffer.
    void Changed(const SliceChange& change);
    // After a replace-each (Replace All, its undo or redo): recorded as its hits and texts.
    void ReplacedEach(const ReplaceEachChange& change);
    // The document has no unsaved changes left; fromFile: its text is its file's as a load reads
    // it, so that a record can start from that file.
    void Settled(bool fromFile = false);
    // The document was rebuilt from a record left behind: from firstText through edits. Its new
    // record is handed to the disk at once, so that a discard of the old one queued after it
    // leaves the text on the disk throughout.
    void Recovered(RecordedDocument recorded, const QString& firstText,
                   const std::vector<RecordedEdit>& edits);
    // Hands what waits to the disk's thread now.
    void FlushNow();

private:
    // A record of the document as it is; true when it had to start from the text after the
    // change, which it then holds already.
    bool OpenRecord(qint64 lengthBefore);

    Document& document;
    TextView& view;
    std::unique_ptr<RecoveryStore> store;
    std::unique_ptr<RecoveryRecord> record; // after the store, which must outlive it
    FlushTimer* timer = nullptr;
    bool textFromFile = false;
};
