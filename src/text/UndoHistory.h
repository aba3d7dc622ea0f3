#pragma once

#include "text/ReplaceEach.h"
#include "text/TextBuffer.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One edit as applied to a buffer: at Position, Removed gave way to Inserted.
struct TextChange {
    qsizetype Position = 0;
    QString Removed;
    QString Inserted;
};

// The same with its texts as the buffer's own pieces (what TextBuffer::Cut takes out): a large
// removal is kept, undone and redone without copying it or counting its lines again.
struct SliceChange {
    qsizetype Position = 0;
    TextSlice Removed;
    TextSlice Inserted;
};

// A selection by its two ends; the caret is the end that moves. Anchor == Caret: no selection.
struct CaretSelection {
    qsizetype Anchor = 0;
    qsizetype Caret = 0;
    friend bool operator==(const CaretSelection&, const CaretSelection&) = default;
};

// Typing and Erasing merge into the step before when they continue it in place; a Command is
// always a step of its own.
enum class EditKind { Typing, Erasing, Command };

// The undo and redo history of one buffer. A step is what one Undo reverts: a run of typing
// or erasing in one place, or one command with all its changes.
class UndoHistory {
public:
    // Milliseconds on a clock that never jumps; only differences between readings count.
    using Clock = std::function<qint64()>;
    // A pause this long between two edits ends a run of typing or erasing.
    static constexpr qint64 TypingPause = 1000;

    UndoHistory();

    // Records a change already applied to the buffer; `before` is the selection before it.
    // Typing merges when it inserts at the end of the typing step before, with no selection;
    // Erasing merges when it removes just before (Backspace) or just after (Delete) the place
    // where the erasing step before left the caret. Neither merges after a pause of
    // TypingPause, nor into a step that took in a line break. Recording clears what could be
    // redone.
    void Record(TextChange change, EditKind kind, CaretSelection before);
    // As above; such a change never merges with another, though it can be one of a step's.
    // The history keeps the removed slice and, of the inserted one, only its length: the buffer
    // holds that text, and Undo cuts it out again.
    void Record(SliceChange change, EditKind kind, CaretSelection before);
    // Replace All: a Command, kept as its hits and texts; Undo and Redo rebuild the text.
    void Record(ReplaceEachChange change, CaretSelection before);
    // Typing goes on that has changed nothing yet (an input method composing): no pause.
    void TypingGoesOn() { lastEdit = now(); }
    // The clock that tells pauses; a steady clock unless set.
    void SetClock(Clock clock) { now = std::move(clock); }
    // Every change recorded between BeginStep and its EndStep is one step, whatever its kind.
    // The pairs nest; only the outermost one counts.
    void BeginStep();
    void EndStep();
    // The caret moved elsewhere: the next change starts a new step.
    void BreakMerge() { mergeable = false; }

    bool CanUndo() const { return !undoSteps.empty(); }
    bool CanRedo() const { return !redoSteps.empty(); }
    // Reverts the last step on the buffer and returns the selection it had before that step.
    // Does nothing and returns an empty selection at 0 when there is nothing to undo.
    CaretSelection Undo(TextBuffer& buffer);
    // Reapplies the last undone step and returns a caret after its last change.
    // Does nothing and returns an empty selection at 0 when there is nothing to redo.
    CaretSelection Redo(TextBuffer& buffer);
    void Clear();

    // Called with each change Undo and Redo make to the buffer, right after it is made, in the
    // order made; a change reported here is one to apply, not one recorded.
    std::function<void(const TextChange&)> Applied;
    // As Applied, for a change recorded as slices, which the buffer and the history exchange:
    // Removed is what the history now keeps; the inserted text's nodes went into the buffer,
    // where it stands from Position, `inserted` long, and Inserted is empty. Where it is not
    // set, Applied is called instead, with the texts copied out.
    std::function<void(const SliceChange&, qsizetype inserted)> AppliedSlices;
    // As Applied, for a replace-each, as made in that direction (an undo's is the reverse).
    // Where it is not set, AppliedSlices or Applied is called instead, with the span from its
    // first hit to the end of its last copied out.
    std::function<void(const ReplaceEachChange&)> AppliedEach;

private:
    // A change of slices as kept: the text the buffer does not hold (what the change removed
    // while it stands, what it inserted while undone) and the length of what stands in its
    // place. Undo and Redo alike exchange the two.
    struct KeptSlices {
        qsizetype Position = 0;
        TextSlice Away;
        qsizetype Here = 0;
    };
    // A change as recorded: its texts, its slices, or its hits.
    struct Change {
        TextChange Texts;
        std::optional<KeptSlices> Slices;
        std::optional<ReplaceEachChange> Each;
        qsizetype Position() const {
            return Each ? Each->Position() : Slices ? Slices->Position : Texts.Position;
        }
        qsizetype InsertedLength() const {
            return Each ? Each->InsertedLength() : Slices ? Slices->Here : Texts.Inserted.size();
        }
    };
    struct Step {
        std::vector<Change> Changes;
        CaretSelection Before;
        EditKind Kind = EditKind::Command;
    };
    static bool Merge(Step& step, TextChange& change, EditKind kind, CaretSelection before);
    void Keep(Change change, EditKind kind, CaretSelection before, bool lineBreak);
    void Apply(TextBuffer& buffer, Change& change, bool undoing);
    void Exchange(TextBuffer& buffer, KeptSlices& slices);
    void ApplyEach(TextBuffer& buffer, const ReplaceEachChange& change);
    // Moves the last step of `from` onto `to`, applying it; null when `from` is empty.
    const Step* Replay(TextBuffer& buffer, std::vector<Step>& from, std::vector<Step>& to,
                       bool undoing);

    std::vector<Step> undoSteps;
    std::vector<Step> redoSteps;
    int depth = 0;
    bool stepOpen = false; // a step has been started by the outermost open BeginStep
    bool mergeable = false;
    Clock now;
    qint64 lastEdit = 0;
};
