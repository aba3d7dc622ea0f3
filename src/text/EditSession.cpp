/*
 * Applies edits to a text buffer while keeping the selection, the line count and the undo history
 * in step with it. Each edit notes the selection, changes the buffer, passes through Report, and
 * is then recorded in the history. Undo and Redo reach Report through the hooks set in the
 * constructor, so replayed changes move the selection and notify Changed in the same way. Report
 * relies on the line count from before the change, so whatever alters the buffer has to go through
 * it or through Replaced.
 */
#include "text/EditSession.h"

#include "text/LineBreaks.h"
#include "text/TextBoundaries.h"

// With Position 5, Removed 3 and Inserted 1, position 4 stays, 8 becomes 6, and 5 to 7 all become
// 6. For a pure insertion, a position exactly at it moves behind the new text, which is how the
// caret advances while typing.
qsizetype BufferEdit::Moved(qsizetype at) const {
    if (at < Position)
        return at;
    if (at >= Position + Removed)
        return at - Removed + Inserted;
    return Position + Inserted;
}

// The hooks capture this object, so it must stay where it is; the class is not copyable. The slice
// hook gets the inserted length separately, because the slice may have been emptied into the
// buffer by then.
EditSession::EditSession() {
    history.Applied = [this](const TextChange& change) {
        Report(change.Position, change.Removed.size(), change.Inserted.size(), &change, nullptr);
    };
    history.AppliedSlices = [this](const SliceChange& change, qsizetype inserted) {
        Report(change.Position, change.Removed.Length(), inserted, nullptr, &change);
    };
    history.AppliedEach = [this](const ReplaceEachChange& change) {
        Report(change.Position(), change.RemovedLength(), change.InsertedLength(), nullptr, nullptr,
               &change);
    };
}

void EditSession::SetText(QString text) {
    buffer.SetText(std::move(text));
    Replaced();
}

void EditSession::SetBuffer(TextBuffer text) {
    buffer = std::move(text);
    Replaced();
}

// Undo steps hold positions in the old text, so they must go with it. The line count is taken
// afresh because the next Report subtracts from it.
void EditSession::Replaced() {
    lineCount = buffer.LineCount();
    history.Clear();
    anchor = caret = 0;
}

bool EditSession::SetSelection(qsizetype newAnchor, qsizetype newCaret) {
    const qsizetype length = buffer.Length();
    newAnchor = qBound<qsizetype>(0, newAnchor, length);
    newCaret = qBound<qsizetype>(0, newCaret, length);
    const bool changed = newAnchor != anchor || newCaret != caret;
    anchor = newAnchor;
    caret = newCaret;
    // Done even when the selection stays the same, so setting it again still ends a run of typing.
    history.BreakMerge();
    return changed;
}

bool EditSession::Select(CaretSelection selection) {
    return SetSelection(selection.Anchor, selection.Caret);
}

bool EditSession::MoveCaret(qsizetype position, bool select) {
    const CaretSelection before{anchor, caret};
    SetCaret(position, select);
    history.BreakMerge();
    return before != CaretSelection{anchor, caret};
}

void EditSession::SetCaret(qsizetype position, bool select) {
    caret = qBound<qsizetype>(0, position, buffer.Length());
    if (!select)
        anchor = caret;
}

void EditSession::ReplaceSelection(QStringView text, EditKind kind) {
    Replace(SelStart(), SelLength(), text, kind);
}

void EditSession::Replace(qsizetype position, qsizetype length, QStringView text, EditKind kind) {
    position = qBound<qsizetype>(0, position, buffer.Length());
    // The length is cut to what follows the position: in a text of 12, position 8 with length 10
    // replaces 4 characters.
    length = qBound<qsizetype>(0, length, buffer.Length() - position);
    // Nothing removed and nothing inserted makes no report and no undo step.
    if (length == 0 && text.isEmpty())
        return;
    const CaretSelection before{anchor, caret};
    // Typing and short erasing keep their texts, so that a run of them merges into one step;
    // anything else keeps the buffer's own pieces, so that removing much copies nothing.
    if (kind != EditKind::Command && length <= buffer.PieceSize() &&
        text.size() <= buffer.PieceSize()) {
        // The removed text is read before the buffer loses it.
        TextChange change{position, buffer.Text(position, length), text.toString()};
        if (length > 0)
            buffer.Remove(position, length);
        if (!text.isEmpty())
            buffer.Insert(position, text);
        // Must precede Record: the report points at the change, which the next line moves into the
        // history.
        Report(position, length, text.size(), &change, nullptr);
        history.Record(std::move(change), kind, before);
        return;
    }
    SliceChange change{position, buffer.Cut(position, length), TextSlice(text)};
    buffer.Paste(position, change.Inserted);
    Report(position, length, text.size(), nullptr, &change);
    history.Record(std::move(change), kind, before);
}

// The function must return a change whenever it altered the buffer. On an empty result nothing is
// reported, so the line count and selection would no longer match the text.
void EditSession::EditBuffer(const std::function<std::optional<SliceChange>(TextBuffer&)>& edit) {
    const CaretSelection before{anchor, caret};
    std::optional<SliceChange> change = edit(buffer);
    if (!change)
        return;
    Report(change->Position, change->Removed.Length(), change->Inserted.Length(), nullptr,
           &*change);
    history.Record(std::move(*change), EditKind::Command, before);
}

void EditSession::EditBuffer(
    const std::function<std::optional<ReplaceEachChange>(TextBuffer&)>& edit) {
    // Taken before the edit, since Report moves both ends and the history needs the earlier
    // selection.
    const CaretSelection before{anchor, caret};
    std::optional<ReplaceEachChange> change = edit(buffer);
    if (!change)
        return;
    Report(change->Position(), change->RemovedLength(), change->InsertedLength(), nullptr, nullptr,
           &*change);
    history.Record(std::move(*change), before);
}

// Runs after the buffer has changed but while lineCount, anchor and caret still describe the text
// before. The line of the position is the same in both texts, as nothing before it changed.
void EditSession::Report(qsizetype position, qsizetype removed, qsizetype inserted,
                         const TextChange* texts, const SliceChange* slices,
                         const ReplaceEachChange* each) {
    // Line breaks are counted from the buffer's index or a slice's own count, never by reading
    // a long changed text; a short one (a typed key) is counted where a descent would cost more.
    const qsizetype first = buffer.LineOf(position);
    qsizetype insertedLines = 0;
    // The lengths differ when a replay has moved the slice's nodes into the buffer; its own count
    // would then miss the inserted lines, and the last branch asks the buffer instead.
    if (slices && slices->Inserted.Length() == inserted)
        insertedLines = slices->Inserted.LineBreaks();
    else if (texts && texts->Inserted.size() <= buffer.PieceSize())
        insertedLines = CountLineBreaks(texts->Inserted);
    else if (inserted > 0)
        insertedLines = buffer.LineOf(position + inserted) - first;
    // Removed breaks follow from the totals: with 10 lines before, 2 breaks inserted and 9 lines
    // now, 3 were removed. The selection is copied here, before the ends move below.
    const BufferEdit edit{
        position,      removed,        inserted, texts,
        slices,        each,           first,    insertedLines + lineCount - buffer.LineCount(),
        insertedLines, {anchor, caret}};
    lineCount = buffer.LineCount();
    anchor = edit.Moved(anchor);
    caret = edit.Moved(caret);
    // Called last, so a listener that reads the session finds the new text with the moved
    // selection.
    if (Changed)
        Changed(edit);
}

bool EditSession::Erase(EraseUnit unit) {
    if (HasSelection()) {
        ReplaceSelection(QStringView(), EditKind::Erasing);
        return true;
    }
    if (unit == EraseUnit::WordBefore || unit == EraseUnit::WordAfter) {
        // SetCaret rather than MoveCaret, so that repeated word erasing can still merge. The
        // anchor stays, which selects the word, and that selection is what gets recorded as the
        // one before the step.
        SetCaret(WordNeighbour(caret, unit == EraseUnit::WordAfter), true);
        ReplaceSelection(QStringView(), EditKind::Erasing);
        return true;
    }
    // Backspace takes one code point, Delete a whole cluster: for an "e" followed by a combining
    // accent, Backspace after both removes only the accent, Delete before them removes both.
    const bool before = unit == EraseUnit::CodePointBefore;
    const qsizetype from = before ? PreviousCodePoint(caret) : caret;
    const qsizetype to = before ? caret : NextGrapheme(caret);
    if (to > from)
        Replace(from, to - from, QStringView(), EditKind::Erasing);
    return false;
}

bool EditSession::Undo() {
    // The replay moves the ends through Report; Select then puts the step's own selection in their
    // place and ends any merging.
    return history.CanUndo() && Select(history.Undo(buffer));
}

bool EditSession::Redo() {
    return history.CanRedo() && Select(history.Redo(buffer));
}

// This and the lookups below only read the buffer; they move neither end of the selection and
// leave a run of typing unbroken.
qsizetype EditSession::NextGrapheme(qsizetype position) const {
    return TextBoundaries::NextGrapheme(buffer, position);
}

qsizetype EditSession::PreviousCodePoint(qsizetype position) const {
    return TextBoundaries::PreviousCodePoint(buffer, position);
}

qsizetype EditSession::WordNeighbour(qsizetype position, bool forward) const {
    return TextBoundaries::WordNeighbour(buffer, position, forward);
}

std::pair<qsizetype, qsizetype> EditSession::WordAround(qsizetype position) const {
    return TextBoundaries::UnitAround(buffer, position, QTextBoundaryFinder::Word,
                                      TextBoundaries::StartAt::StartOfItem);
}
