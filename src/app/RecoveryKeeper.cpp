#include "app/RecoveryKeeper.h"

#include "files/Document.h"
#include "platform/Failure.h"
#include "platform/NativePath.h"
#include "recovery/FlushTimer.h"
#include "text/TextView.h"

#include <cstdio>
#include <utility>

RecoveryKeeper::RecoveryKeeper(Document& shown, TextView& textView, QObject* parent)
    : QObject(parent), document(shown), view(textView) {
    try {
        store = std::make_unique<RecoveryStore>();
    } catch (const Failure& failure) {
        // As with a settings file that cannot be used: one line, and the editor goes on.
        std::fprintf(stderr, "tyloran: unsaved changes are not kept for recovery: %s: %s\n",
                     DefaultRecoveryFolder().constData(), qPrintable(failure.Description));
    }
    timer =
        new FlushTimer([this] { FlushNow(); }, [this] { return record && record->WantsFlush(); },
                       FlushSchedule(), this);
}

RecoveryKeeper::~RecoveryKeeper() = default;

bool RecoveryKeeper::OpenRecord(qint64 lengthBefore) {
    RecordedDocument recorded;
    recorded.Title = document.Title();
    recorded.HasFileName = document.HasFileName();
    recorded.Path = NativePath(document.FullPathToFile());
    recorded.Identity = document.Identity();
    // The changes start from the file just loaded or saved, or from a new document's nothing;
    // after a save that added a final line break, from the text as the first flush finds it:
    // its pieces, shared, which the disk's thread writes, so that no keystroke copies them.
    recorded.StartsFromFile = textFromFile && document.Identity().has_value();
    recorded.Format = document.Format();
    const auto currentText = [this] { return view.Buffer().Slice(0, view.Buffer().Length()); };
    if (!recorded.StartsFromFile && lengthBefore > 0) {
        record = store->Open(std::move(recorded), view.Buffer().Length(), currentText);
        return true;
    }
    record = store->Open(std::move(recorded), lengthBefore, currentText);
    return false;
}

void RecoveryKeeper::Changed(const SliceChange& change) {
    if (!store)
        return;
    std::optional<ReplaceEachEdit> replaced = std::exchange(replacing, std::nullopt);
    if (!record &&
        OpenRecord(view.Buffer().Length() - change.Inserted.Length() + change.Removed.Length())) {
        timer->Changed();
        return;
    }
    if (replaced) {
        record->ReplaceEach(replaced->Length, replaced->Text, std::move(replaced->Positions));
    } else {
        // A removal is recorded by its length, and a long insertion as its pieces: neither
        // is copied.
        record->Remove(change.Position, change.Removed.Length());
        if (!change.Inserted.IsEmpty())
            record->Insert(change.Position, change.Inserted);
    }
    timer->Changed();
}

void RecoveryKeeper::ReplacingAll(qsizetype length, const QString& replacement,
                                  const std::vector<qsizetype>& starts) {
    replacing = ReplaceEachEdit{length, replacement, {starts.begin(), starts.end()}};
}

void RecoveryKeeper::Settled(bool fromFile) {
    replacing.reset();
    // A saved file reads back as the text but for a final line break the save added: where it
    // added none, the next record starts from the file, and the text is not copied for it.
    const TextBuffer& text = view.Buffer();
    const bool savedAsShown =
        document.Identity().has_value() && !text.IsEmpty() && text.At(text.Length() - 1) == u'\n';
    textFromFile = fromFile || savedAsShown;
    if (!record)
        return;
    record->Discard();
    record.reset();
}

void RecoveryKeeper::FlushNow() {
    if (record)
        record->Flush();
}

void RecoveryKeeper::Recovered(RecordedDocument recorded, const QString& firstText,
                               const std::vector<RecordedEdit>& edits) {
    Settled();
    textFromFile = false; // the recovered text is not its file's
    if (!store)
        return;
    recorded.Id = 0; // a record of this editor's, beside the one it came from until that goes
    recorded.Generation = 0;
    std::optional<TextSlice> startText;
    if (firstText.isEmpty()) {
        recorded.StartsFromFile = false;
    } else {
        const TextBuffer sharing(firstText); // sliced, not copied: the caller holds the text
        startText = sharing.Slice(0, sharing.Length());
    }
    record = store->Open(
        std::move(recorded), firstText.size(),
        [this] { return view.Buffer().Slice(0, view.Buffer().Length()); }, std::move(startText));
    for (const RecordedEdit& edit : edits) {
        switch (edit.What) {
        case RecordedEdit::Insert:
            record->Insert(edit.Position, edit.Text);
            break;
        case RecordedEdit::Remove:
            record->Remove(edit.Position, edit.Length);
            break;
        case RecordedEdit::ReplaceEach:
            record->ReplaceEach(edit.Length, edit.Text, edit.Positions);
            break;
        }
    }
    record->Flush();
}
