#include "text/UndoHistory.h"

#include "text/TextBuffer.h"

#include <chrono>

UndoHistory::UndoHistory()
    : now([] {
          using namespace std::chrono;
          return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
      }) {}

bool UndoHistory::Merge(Step& step, TextChange& change, EditKind kind, CaretSelection before) {
    if (step.Kind != kind || before.Anchor != before.Caret)
        return false;
    TextChange& last = step.Changes.back();
    if (kind == EditKind::Typing) {
        if (!change.Removed.isEmpty() || before.Caret != change.Position ||
            change.Position != last.Position + last.Inserted.size())
            return false;
        last.Inserted += change.Inserted;
        return true;
    }
    if (kind != EditKind::Erasing || !change.Inserted.isEmpty() || !last.Inserted.isEmpty())
        return false;
    if (before.Caret == last.Position &&
        change.Position + change.Removed.size() == last.Position) { // Backspace
        last.Position = change.Position;
        last.Removed.prepend(change.Removed);
        return true;
    }
    if (before.Caret == last.Position && change.Position == last.Position) { // Delete
        last.Removed += change.Removed;
        return true;
    }
    return false;
}

void UndoHistory::Record(TextChange change, EditKind kind, CaretSelection before) {
    if (change.Removed.isEmpty() && change.Inserted.isEmpty())
        return;
    redoSteps.clear();
    const qint64 at = now();
    const bool paused = at - lastEdit >= TypingPause;
    lastEdit = at;
    if (depth > 0) {
        if (stepOpen) {
            undoSteps.back().Changes.push_back(std::move(change));
        } else {
            undoSteps.push_back({{std::move(change)}, before, EditKind::Command});
            stepOpen = true;
        }
        return;
    }
    // A run ends at a line break, so that one Undo never takes back more than a line.
    const bool lineBreak = change.Inserted.contains(u'\n') || change.Removed.contains(u'\n');
    if (!mergeable || paused || kind == EditKind::Command || undoSteps.empty() ||
        !Merge(undoSteps.back(), change, kind, before))
        undoSteps.push_back({{std::move(change)}, before, kind});
    mergeable = kind != EditKind::Command && !lineBreak;
}

void UndoHistory::BeginStep() {
    if (depth++ == 0) {
        stepOpen = false;
        mergeable = false;
    }
}

void UndoHistory::EndStep() {
    if (depth > 0 && --depth == 0)
        stepOpen = false;
}

void UndoHistory::Apply(TextBuffer& buffer, qsizetype position, const QString& removed,
                        const QString& inserted) {
    buffer.Remove(position, removed.size());
    buffer.Insert(position, inserted);
    if (Applied)
        Applied(TextChange{position, removed, inserted});
}

CaretSelection UndoHistory::Undo(TextBuffer& buffer) {
    mergeable = false;
    stepOpen = false;
    if (undoSteps.empty())
        return {};
    Step step = std::move(undoSteps.back());
    undoSteps.pop_back();
    for (auto change = step.Changes.rbegin(); change != step.Changes.rend(); ++change)
        Apply(buffer, change->Position, change->Inserted, change->Removed);
    const CaretSelection before = step.Before;
    redoSteps.push_back(std::move(step));
    return before;
}

CaretSelection UndoHistory::Redo(TextBuffer& buffer) {
    mergeable = false;
    stepOpen = false;
    if (redoSteps.empty())
        return {};
    Step step = std::move(redoSteps.back());
    redoSteps.pop_back();
    for (const TextChange& change : step.Changes)
        Apply(buffer, change.Position, change.Removed, change.Inserted);
    const TextChange& last = step.Changes.back();
    const qsizetype caret = last.Position + last.Inserted.size();
    undoSteps.push_back(std::move(step));
    return {caret, caret};
}

void UndoHistory::Clear() {
    undoSteps.clear();
    redoSteps.clear();
    stepOpen = false;
    mergeable = false;
}
