/*
 * Keeps edits as steps on two stacks and plays them back. Recording passes each change that is not
 * empty to Keep, which clears the redo stack and then adds the change to an open step, merges it
 * into the last run or starts a new step. Undo and Redo both use Replay, which takes a step off
 * one stack, applies its changes to the buffer, reporting them through the hooks, and puts it on
 * the other. Positions and kept slices fit only the buffer state the step left, so the buffer must
 * not change unrecorded in between.
 */
#include "text/UndoHistory.h"

#include "text/TextBuffer.h"

#include <chrono>

UndoHistory::UndoHistory()
    : now([] {
          using namespace std::chrono;
          return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
      }) {}

// On false both the step and the change are untouched, so Keep can still move the change into a
// new step.
bool UndoHistory::Merge(Step& step, TextChange& change, EditKind kind, CaretSelection before) {
    if (step.Kind != kind || before.Anchor != before.Caret || step.Changes.back().Slices ||
        step.Changes.back().Each)
        return false;
    TextChange& last = step.Changes.back().Texts;
    if (kind == EditKind::Typing) {
        // The insertion has to start where the last one ended: after "ab" at 5, only typing at 7
        // with the caret there goes on.
        if (!change.Removed.isEmpty() || before.Caret != change.Position ||
            change.Position != last.Position + last.Inserted.size())
            return false;
        last.Inserted += change.Inserted;
        return true;
    }
    if (kind != EditKind::Erasing || !change.Inserted.isEmpty() || !last.Inserted.isEmpty())
        return false;
    // With "d" removed at 3, the next Backspace takes "c" at 2, and 2 + 1 = 3 fits: the step now
    // holds "cd" at 2.
    if (before.Caret == last.Position &&
        change.Position + change.Removed.size() == last.Position) { // Backspace
        last.Position = change.Position;
        last.Removed.prepend(change.Removed);
        return true;
    }
    // Delete leaves the caret in place, so the position stays and the removed text grows at its
    // end.
    if (before.Caret == last.Position && change.Position == last.Position) { // Delete
        last.Removed += change.Removed;
        return true;
    }
    return false;
}

void UndoHistory::Record(TextChange change, EditKind kind, CaretSelection before) {
    // Returning this early also leaves the redo steps and the current run alone.
    if (change.Removed.isEmpty() && change.Inserted.isEmpty())
        return;
    // A run ends at a line break, so that one Undo never takes back more than a line.
    const bool lineBreak = change.Inserted.contains(u'\n') || change.Removed.contains(u'\n');
    Keep({std::move(change), std::nullopt, std::nullopt}, kind, before, lineBreak);
}

void UndoHistory::Record(SliceChange change, EditKind kind, CaretSelection before) {
    if (change.Removed.IsEmpty() && change.Inserted.IsEmpty())
        return;
    const bool lineBreak = change.Removed.LineBreaks() + change.Inserted.LineBreaks() > 0;
    // The inserted text is in the buffer, which holds its own nodes of it.
    Keep({{},
          KeptSlices{change.Position, std::move(change.Removed), change.Inserted.Length()},
          std::nullopt},
         kind, before, lineBreak);
}

void UndoHistory::Record(ReplaceEachChange change, CaretSelection before) {
    if (change.Hits.IsEmpty())
        return;
    Keep({{}, std::nullopt, std::move(change)}, EditKind::Command, before, false);
}

void UndoHistory::Keep(Change change, EditKind kind, CaretSelection before, bool lineBreak) {
    redoSteps.clear();
    const qint64 at = now();
    // Exactly TypingPause counts as a pause: 1000 ms ends the run, 999 does not.
    const bool paused = at - lastEdit >= TypingPause;
    lastEdit = at;
    // The step is made by its first change, not by BeginStep, so a pair that records nothing
    // leaves no empty step; Redo and Merge rely on a step having a last change.
    if (depth > 0) {
        if (stepOpen) {
            undoSteps.back().Changes.push_back(std::move(change));
        } else {
            undoSteps.push_back({{}, before, EditKind::Command});
            undoSteps.back().Changes.push_back(std::move(change));
            stepOpen = true;
        }
        return;
    }
    // Merge has to be tested last, because it alters the last step when it succeeds.
    if (!mergeable || paused || kind == EditKind::Command || undoSteps.empty() || change.Slices ||
        !Merge(undoSteps.back(), change.Texts, kind, before)) {
        undoSteps.push_back({{}, before, kind});
        undoSteps.back().Changes.push_back(std::move(change));
    }
    mergeable = kind != EditKind::Command && !lineBreak;
}

void UndoHistory::BeginStep() {
    if (depth++ == 0) {
        stepOpen = false;
        mergeable = false;
    }
}

void UndoHistory::EndStep() {
    // The check on depth makes an EndStep without its BeginStep do nothing.
    if (depth > 0 && --depth == 0)
        stepOpen = false;
}

// Makes the change again, or reverts it.
void UndoHistory::Apply(TextBuffer& buffer, Change& change, bool undoing) {
    if (change.Each) {
        ApplyEach(buffer, undoing ? change.Each->Reversed() : *change.Each);
        return;
    }
    if (change.Slices) {
        Exchange(buffer, *change.Slices);
        return;
    }
    const TextChange& texts = change.Texts;
    // An undo swaps the two texts. For "ab" replaced by "xyz" at 5, it removes 3 characters there,
    // inserts "ab", and reports "xyz" as removed.
    const QString& removed = undoing ? texts.Inserted : texts.Removed;
    const QString& inserted = undoing ? texts.Removed : texts.Inserted;
    buffer.Remove(texts.Position, removed.size());
    buffer.Insert(texts.Position, inserted);
    if (Applied)
        Applied(TextChange{texts.Position, removed, inserted});
}

// The text in the buffer is cut out and kept, and the kept one goes in by its nodes: a large
// change is undone and redone in O(log n), copying and counting nothing.
void UndoHistory::Exchange(TextBuffer& buffer, KeptSlices& slices) {
    // The same exchange serves both directions. With 3 characters kept and 5 in the buffer, 5 are
    // cut and 3 pasted, after which 5 are kept and Here is 3.
    TextSlice removed = buffer.Cut(slices.Position, slices.Here);
    const qsizetype inserted = slices.Away.Length();
    buffer.Paste(slices.Position, std::move(slices.Away));
    slices.Away = std::move(removed);
    slices.Here = inserted;
    if (AppliedSlices)
        AppliedSlices(SliceChange{slices.Position, slices.Away, {}}, inserted);
    else if (Applied)
        Applied(TextChange{slices.Position, slices.Away.Text(),
                           buffer.Text(slices.Position, inserted)});
}

void UndoHistory::ApplyEach(TextBuffer& buffer, const ReplaceEachChange& change) {
    // The hooks below run after this, so RemovedText is given the buffer as it stands with the
    // replacement made.
    ApplyReplaceEach(buffer, change);
    if (AppliedEach) {
        AppliedEach(change);
        return;
    }
    const qsizetype position = change.Position();
    const qsizetype inserted = change.InsertedLength();
    if (AppliedSlices)
        AppliedSlices(SliceChange{position, TextSlice(RemovedText(buffer, change)), {}}, inserted);
    else if (Applied)
        Applied(TextChange{position, RemovedText(buffer, change), buffer.Text(position, inserted)});
}

const UndoHistory::Step* UndoHistory::Replay(TextBuffer& buffer, std::vector<Step>& from,
                                             std::vector<Step>& to, bool undoing) {
    // Typing after an undo or redo must not join a step that was recorded earlier.
    mergeable = false;
    stepOpen = false;
    if (from.empty())
        return nullptr;
    Step step = std::move(from.back());
    from.pop_back();
    // An undo reverts the changes from the last; a redo makes them again from the first.
    if (undoing)
        for (auto change = step.Changes.rbegin(); change != step.Changes.rend(); ++change)
            Apply(buffer, *change, true);
    else
        for (Change& change : step.Changes)
            Apply(buffer, change, false);
    // The returned pointer leads into this vector and holds only until the vector next changes.
    to.push_back(std::move(step));
    return &to.back();
}

CaretSelection UndoHistory::Undo(TextBuffer& buffer) {
    const Step* step = Replay(buffer, undoSteps, redoSteps, true);
    return step ? step->Before : CaretSelection{};
}

CaretSelection UndoHistory::Redo(TextBuffer& buffer) {
    const Step* step = Replay(buffer, redoSteps, undoSteps, false);
    if (!step)
        return {};
    // Read after the replay, when Exchange has set Here to the length now in the buffer: 3
    // characters at 5 put the caret at 8.
    const Change& last = step->Changes.back();
    const qsizetype caret = last.Position() + last.InsertedLength();
    return {caret, caret};
}

// The depth is kept, so an open BeginStep still pairs with its EndStep, and the next change in it
// starts a fresh step.
void UndoHistory::Clear() {
    undoSteps.clear();
    redoSteps.clear();
    stepOpen = false;
    mergeable = false;
}
