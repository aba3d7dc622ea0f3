#include "recovery/EditTarget.h"

#include "text/TextBuffer.h"

namespace {

// Fewer positions than this are replaced one by one; more, by building the new text once.
constexpr size_t ManyPositions = 64;

// The text with each range replaced, built in one pass from the pieces that read the old one.
template <typename ReadRange>
QString Replaced(qint64 oldLength, qint64 length, const QString& replacement,
                 const std::vector<qint64>& positions, ReadRange&& readRange) {
    QString result;
    result.reserve(oldLength + qint64(positions.size()) * (qint64(replacement.size()) - length));
    qint64 from = 0;
    for (const qint64 position : positions) {
        readRange(result, from, position - from);
        result += replacement;
        from = position + length;
    }
    readRange(result, from, oldLength - from);
    return result;
}

} // namespace

void EditTarget::ReplaceEach(qint64 length, const QString& text,
                             const std::vector<qint64>& positions) {
    for (auto at = positions.rbegin(); at != positions.rend(); ++at) {
        Remove(*at, length);
        Insert(*at, text);
    }
}

void StringTarget::Insert(qint64 position, const QString& inserted) {
    text.insert(position, inserted);
}

void StringTarget::Remove(qint64 position, qint64 length) {
    text.remove(position, length);
}

void StringTarget::ReplaceEach(qint64 length, const QString& replacement,
                               const std::vector<qint64>& positions) {
    text = Replaced(text.size(), length, replacement, positions,
                    [this](QString& out, qint64 from, qint64 size) {
                        out += QStringView(text).sliced(from, size);
                    });
}

qint64 BufferTarget::Length() const {
    return buffer.Length();
}

void BufferTarget::Insert(qint64 position, const QString& text) {
    buffer.Insert(position, text);
}

void BufferTarget::Remove(qint64 position, qint64 length) {
    buffer.Remove(position, length);
}

void BufferTarget::ReplaceEach(qint64 length, const QString& text,
                               const std::vector<qint64>& positions) {
    if (positions.size() < ManyPositions) {
        EditTarget::ReplaceEach(length, text, positions);
        return;
    }
    buffer.SetText(Replaced(
        buffer.Length(), length, text, positions, [this](QString& out, qint64 from, qint64 size) {
            buffer.ForEachPiece(from, size, [&out](QStringView piece) { out += piece; });
        }));
}

bool Fits(const RecordedEdit& edit, qint64 length, qint64 longest) {
    const auto inside = [length](qint64 position, qint64 size) {
        return position >= 0 && size >= 0 && position <= length && size <= length - position;
    };
    switch (edit.What) {
    case RecordedEdit::Insert:
        return inside(edit.Position, 0) && edit.Text.size() <= longest - length;
    case RecordedEdit::Remove:
        return inside(edit.Position, edit.Length);
    case RecordedEdit::ReplaceEach: {
        qint64 end = 0;
        for (const qint64 position : edit.Positions) {
            if (position < end || !inside(position, edit.Length))
                return false;
            end = position + edit.Length;
        }
        const qint64 grows = qint64(edit.Text.size()) - edit.Length;
        return grows <= 0 || qint64(edit.Positions.size()) <= (longest - length) / grows;
    }
    }
    return false;
}

AppliedEdits ApplyEdits(const std::vector<RecordedEdit>& edits, EditTarget& target,
                        qint64 longest) {
    AppliedEdits result;
    for (const RecordedEdit& edit : edits) {
        if (!Fits(edit, target.Length(), longest)) {
            result.Stopped = true;
            return result;
        }
        switch (edit.What) {
        case RecordedEdit::Insert:
            target.Insert(edit.Position, edit.Text);
            break;
        case RecordedEdit::Remove:
            target.Remove(edit.Position, edit.Length);
            break;
        case RecordedEdit::ReplaceEach:
            target.ReplaceEach(edit.Length, edit.Text, edit.Positions);
            break;
        }
        ++result.Applied;
    }
    return result;
}
