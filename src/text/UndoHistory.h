#pragma once

#include <QString>

#include <functional>
#include <vector>

class TextBuffer;

// One edit as applied to a buffer: at Position, Removed gave way to Inserted.
struct TextChange {
    qsizetype Position = 0;
    QString Removed;
    QString Inserted;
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
    // Records a change already applied to the buffer; `before` is the selection before it.
    // Typing merges when it inserts at the end of the typing step before, with no selection;
    // Erasing merges when it removes just before (Backspace) or just after (Delete) the place
    // where the erasing step before left the caret. Recording clears what could be redone.
    void Record(TextChange change, EditKind kind, CaretSelection before);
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

private:
    struct Step {
        std::vector<TextChange> Changes;
        CaretSelection Before;
        EditKind Kind = EditKind::Command;
    };
    static bool Merge(Step& step, TextChange& change, EditKind kind, CaretSelection before);
    void Apply(TextBuffer& buffer, qsizetype position, const QString& removed,
               const QString& inserted);

    std::vector<Step> undoSteps;
    std::vector<Step> redoSteps;
    int depth = 0;
    bool stepOpen = false; // a step has been started by the outermost open BeginStep
    bool mergeable = false;
};
