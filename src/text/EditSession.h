#pragma once

#include "text/TextBuffer.h"
#include "text/UndoHistory.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// A change an edit session made to its buffer, as reported right after it was made: where it
// is, the lengths of its texts and the texts as the history keeps them (one of Texts, Slices and
// Each is set; each points at what lives only as long as the report), the lines it spans, and
// the selection just before it. Where Undo or Redo moved the inserted slice's nodes into the
// buffer, Slices->Inserted is empty and the inserted text is the buffer's from Position.
struct BufferEdit {
    qsizetype Position = 0;
    qsizetype Removed = 0;
    qsizetype Inserted = 0;
    const TextChange* Texts = nullptr;
    const SliceChange* Slices = nullptr;
    const ReplaceEachChange* Each = nullptr;
    qsizetype FirstLine = 0;     // the line the change starts in
    qsizetype RemovedLines = 0;  // line breaks it removed
    qsizetype InsertedLines = 0; // line breaks it inserted
    CaretSelection Before;

    // Where a position of the text before the change stands after it: it moves with the text
    // around it, and one inside the removed text goes after the inserted text.
    qsizetype Moved(qsizetype at) const;
    // Whether the inserted text of a change of slices is to be read from the buffer.
    bool InsertedInBuffer() const { return Slices && Slices->Inserted.Length() != Inserted; }
};

// The editing of one text, without a widget: the buffer, its undo history, and the selection,
// whose ends every change carries along. Each change made to the buffer (typed, replaced, made
// by an edit function, replayed by Undo or Redo) is told to Changed right after it is made,
// with the selection already moved; replacing the whole text is not.
class EditSession {
public:
    EditSession();
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    const TextBuffer& Buffer() const { return buffer; }
    // Replaces the whole text; the history starts again and the caret goes to the start.
    void SetText(QString text);
    void SetBuffer(TextBuffer text);

    qsizetype Anchor() const { return anchor; }
    qsizetype Caret() const { return caret; }
    qsizetype SelStart() const { return qMin(anchor, caret); }
    qsizetype SelLength() const { return qAbs(caret - anchor); }
    bool HasSelection() const { return anchor != caret; }
    QString SelText() const { return buffer.Text(SelStart(), SelLength()); }

    // Both ends are kept inside the text, and the next change starts an undo step of its own.
    // Each returns whether the selection changed.
    bool SetSelection(qsizetype newAnchor, qsizetype newCaret);
    // The caret goes to the position; with `select` the anchor stays, else it follows.
    bool MoveCaret(qsizetype position, bool select);
    // As MoveCaret, within the run of typing or erasing going on (an input method's replacement
    // range, say).
    void SetCaret(qsizetype position, bool select);

    // Replaces the selection, or nothing at the caret, with the text; the caret then stands
    // after it with nothing selected.
    void ReplaceSelection(QStringView text, EditKind kind = EditKind::Command);
    // Replaces `length` characters at `position` (both kept inside the text); the selection's
    // ends move as BufferEdit::Moved says.
    void Replace(qsizetype position, qsizetype length, QStringView text,
                 EditKind kind = EditKind::Command);
    // Runs an edit made on the buffer itself; the change it returns, if any, is reported and
    // recorded as one undo step.
    void EditBuffer(const std::function<std::optional<SliceChange>(TextBuffer&)>& edit);
    // As above, for Replace All's edit, recorded as its hits and texts.
    void EditBuffer(const std::function<std::optional<ReplaceEachChange>(TextBuffer&)>& edit);

    // What Backspace, Delete and their Ctrl forms take when nothing is selected.
    enum class EraseUnit { CodePointBefore, ClusterAfter, WordBefore, WordAfter };
    // Erases the selection, or else the unit beside the caret, as a run of erasing. Returns
    // whether it erased a selection (a word is selected first), after which a view scrolls the
    // caret into view as it does after any replaced selection.
    bool Erase(EraseUnit unit);

    bool CanUndo() const { return history.CanUndo(); }
    bool CanRedo() const { return history.CanRedo(); }
    // Undo reverts the last step and selects what was selected before it; Redo reapplies the
    // last undone step, the caret after its last change. Each returns whether the selection
    // changed, false too when there was nothing to do.
    bool Undo();
    bool Redo();

    // The clock that tells a pause in typing, which ends an undo step.
    void SetClock(UndoHistory::Clock clock) { history.SetClock(std::move(clock)); }
    // Typing goes on that has changed nothing yet (an input method composing): no pause.
    void TypingGoesOn() { history.TypingGoesOn(); }
    // The next change starts an undo step of its own.
    void BreakMerge() { history.BreakMerge(); }
    // Every change between BeginStep and its EndStep is one undo step; the pairs nest.
    void BeginStep() { history.BeginStep(); }
    void EndStep() { history.EndStep(); }

    // Neighbours in the text's order: after the cluster at the position, or its line break;
    // before the code point before it (a whole surrogate pair); the next or previous word start.
    qsizetype NextGrapheme(qsizetype position) const;
    qsizetype PreviousCodePoint(qsizetype position) const;
    qsizetype WordNeighbour(qsizetype position, bool forward) const;
    // The word, the run of blanks or the character around a position, as a double click takes
    // it: at a word's end, that word.
    std::pair<qsizetype, qsizetype> WordAround(qsizetype position) const;

    // Called with each change made to the buffer, in the order made.
    std::function<void(const BufferEdit&)> Changed;

private:
    void Replaced();
    void Report(qsizetype position, qsizetype removed, qsizetype inserted, const TextChange* texts,
                const SliceChange* slices, const ReplaceEachChange* each = nullptr);
    bool Select(CaretSelection selection);

    TextBuffer buffer;
    UndoHistory history;
    qsizetype lineCount = 1; // the buffer's, as the last change left it
    qsizetype anchor = 0;
    qsizetype caret = 0;
};
