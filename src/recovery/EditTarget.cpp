/*
 * Replays recorded edits on a text, whether a plain string or the editor's buffer. ApplyEdits
 * takes the edits in order, has Fits check each against the text as the earlier ones left it, and
 * only then calls the target, whose methods do no checking of their own. Replacements at many
 * positions either run from the last position to the first, one removal and one insertion at a
 * time, or are built in one pass, which needs the positions ascending and their ranges apart.
 */
#include "recovery/EditTarget.h"

#include "text/ReplaceEach.h"
#include "text/TextBuffer.h"

namespace {

// Fewer positions than this are replaced one by one; more, by building the new text once.
constexpr size_t ManyPositions = 64;

// The text of its own for each position, where texts holds them one after another.
QStringView OwnText(const QString& texts, const std::vector<qint64>& positions, size_t index) {
    // Equal shares: "abcdef" for three positions gives each two units, so index 1 gets "cd". Fits
    // has refused texts that do not divide evenly.
    const qint64 each = texts.size() / qint64(positions.size());
    return QStringView(texts).sliced(qint64(index) * each, each);
}

// The string with each range replaced by textAt(index), built in one pass.
template <typename TextAt>
QString Replaced(QStringView old, qint64 length, const std::vector<qint64>& positions,
                 TextAt&& textAt) {
    // old may view the very string the caller assigns the result to, so the new text is built
    // apart from it. With "a-b-c", length 1 and positions 1 and 3, the parts kept are "a", "b" and
    // "c".
    QString result;
    qint64 from = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        result += old.sliced(from, positions[i] - from);
        result += textAt(i);
        from = positions[i] + length;
    }
    result += old.sliced(from);
    return result;
}

HitGaps GapsOf(const std::vector<qint64>& positions, qint64 length) {
    HitGaps hits;
    for (const qint64 position : positions)
        hits.Add(position, length);
    return hits;
}

} // namespace

void EditTarget::ReplaceEach(qint64 length, const QString& text,
                             const std::vector<qint64>& positions) {
    // From the last, so that a change of length moves no position still to be replaced.
    for (auto at = positions.rbegin(); at != positions.rend(); ++at) {
        Remove(*at, length);
        Insert(*at, text);
    }
}

void EditTarget::ReplaceEachOwn(qint64 length, const QString& texts,
                                const std::vector<qint64>& positions) {
    // The test comes before the count down, so the unsigned index ends at 0 and an empty list does
    // nothing.
    for (size_t i = positions.size(); i-- > 0;) {
        Remove(positions[i], length);
        Insert(positions[i], OwnText(texts, positions, i).toString());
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
    text = Replaced(text, length, positions, [&](size_t) { return QStringView(replacement); });
}

void StringTarget::ReplaceEachOwn(qint64 length, const QString& texts,
                                  const std::vector<qint64>& positions) {
    text =
        Replaced(text, length, positions, [&](size_t i) { return OwnText(texts, positions, i); });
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
    if (positions.size() < ManyPositions)
        EditTarget::ReplaceEach(length, text, positions);
    else
        ReplaceHits(buffer, GapsOf(positions, length), length, HitTexts(text));
}

void BufferTarget::ReplaceEachOwn(qint64 length, const QString& texts,
                                  const std::vector<qint64>& positions) {
    // The branch for many positions has at least ManyPositions of them, so its division by their
    // count is never by zero.
    if (positions.size() < ManyPositions)
        EditTarget::ReplaceEachOwn(length, texts, positions);
    else
        ReplaceHits(buffer, GapsOf(positions, length), length,
                    HitTexts::EachOwn(texts, texts.size() / qint64(positions.size())));
}

bool Fits(const RecordedEdit& edit, qint64 length, qint64 longest) {
    const auto inside = [length](qint64 position, qint64 size) {
        // Compared by subtraction, since position + size from a damaged record could overflow. A
        // position equal to length is inside with size 0, which lets an insertion append.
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
            // end is where the range before stopped: with a length of 3, positions 5 and 8 pass, 5
            // and 7 do not.
            if (position < end || !inside(position, edit.Length))
                return false;
            end = position + edit.Length;
        }
        const qint64 grows = qint64(edit.Text.size()) - edit.Length;
        // Divided rather than multiplied, so that a huge count cannot overflow. For a text of 100,
        // a longest of 110 and 5 units in place of 2, each position adds 3, and 10 / 3 allows 3
        // positions.
        return grows <= 0 || qint64(edit.Positions.size()) <= (longest - length) / grows;
    }
    case RecordedEdit::ReplaceEachOwn: {
        const qint64 count = qint64(edit.Positions.size());
        // Leaves before the remainder below would divide by zero.
        if (count == 0)
            return edit.Text.isEmpty();
        if (edit.Text.size() % count != 0)
            return false;
        qint64 end = 0;
        for (const qint64 position : edit.Positions) {
            if (position < end || !inside(position, edit.Length))
                return false;
            end = position + edit.Length;
        }
        // The ranges were found apart and inside the text, so count * edit.Length is at most
        // length and cannot overflow.
        return edit.Text.size() - count * edit.Length <= longest - length;
    }
    }
    return false;
}

AppliedEdits ApplyEdits(const std::vector<RecordedEdit>& edits, EditTarget& target,
                        qint64 longest) {
    AppliedEdits result;
    for (const RecordedEdit& edit : edits) {
        // The edits before the refused one stay in the target; Applied is then the index of the
        // refused one.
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
        case RecordedEdit::ReplaceEachOwn:
            target.ReplaceEachOwn(edit.Length, edit.Text, edit.Positions);
            break;
        }
        ++result.Applied;
    }
    return result;
}
