/*
 * Rebuilds a document's text from a parsed recovery record. FirstText picks the base text, trying
 * the sources held in the record before it loads the file from disk, and RebuildText moves that
 * base into its result and runs the recorded edits over it in place.
 */
#include "recovery/RecoveredText.h"

#include "files/DocumentStorage.h"
#include "files/FileSystem.h"
#include "platform/Failure.h"
#include "platform/NativePath.h"
#include "recovery/EditTarget.h"

std::optional<TextBuffer> FirstText(const RecordContents& contents, FileSystem& files) {
    if (contents.Snapshot)
        return TextBuffer(*contents.Snapshot);
    const RecordedDocument& document = contents.Document;
    if (!document.StartsFromFile || !document.Identity)
        return TextBuffer();
    if (contents.FileBytes)
        return TextBuffer(DecodeDocument(*contents.FileBytes).Text);
    try {
        LoadedDocument loaded = LoadDocumentFile(files, PathFromNative(document.Path));
        // The edits' positions fit only the text they were made to, so a file with another
        // identity must not serve as their base.
        if (!(loaded.Identity == *document.Identity))
            return std::nullopt;
        return std::move(loaded.Text);
    } catch (const Failure&) {
        // Gone, or not to be read: not the file the edits were made to.
        return std::nullopt;
    }
}

RecoveredText RebuildText(const RecordContents& contents, FileSystem& files) {
    RecoveredText result;
    std::optional<TextBuffer> first = FirstText(contents, files);
    if (!first) {
        result.What = RecoveredText::FileChanged;
        return result;
    }
    result.Buffer = std::move(*first);
    BufferTarget target(result.Buffer);
    const AppliedEdits applied = ApplyEdits(contents.Edits, target);
    result.EditsApplied = applied.Applied;
    // An edit that stops the run leaves the text partial even when the record itself was whole.
    result.What =
        applied.Stopped || contents.Damaged() ? RecoveredText::Partial : RecoveredText::Whole;
    return result;
}
