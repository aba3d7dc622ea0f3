#pragma once

#include "recovery/RecordedEdit.h"

#include <QString>
#include <QStringView>

#include <vector>

class TextBuffer;

// What a recovery record's edits are applied to: the editor's buffer, or a plain string.
// Positions are within the text; ApplyEdits checks them first.
class EditTarget {
public:
    virtual ~EditTarget() = default;
    virtual qint64 Length() const = 0;
    virtual void Insert(qint64 position, const QString& text) = 0;
    virtual void Remove(qint64 position, qint64 length) = 0;
    // Replaces length units at each position (ascending, apart by at least length) with text.
    // By default one removal and one insertion each, from the last; a target that can build the
    // new text in one pass should.
    virtual void ReplaceEach(qint64 length, const QString& text,
                             const std::vector<qint64>& positions);
};

// A plain string as a target.
class StringTarget : public EditTarget {
public:
    explicit StringTarget(QString& text) : text(text) {}
    qint64 Length() const override { return text.size(); }
    void Insert(qint64 position, const QString& inserted) override;
    void Remove(qint64 position, qint64 length) override;
    void ReplaceEach(qint64 length, const QString& replacement,
                     const std::vector<qint64>& positions) override;

private:
    QString& text;
};

// The editor's buffer as a target: each edit in O(log n); a replacement of many positions
// builds the new text once.
class BufferTarget : public EditTarget {
public:
    explicit BufferTarget(TextBuffer& buffer) : buffer(buffer) {}
    qint64 Length() const override;
    void Insert(qint64 position, const QString& text) override;
    void Remove(qint64 position, qint64 length) override;
    void ReplaceEach(qint64 length, const QString& text,
                     const std::vector<qint64>& positions) override;

private:
    TextBuffer& buffer;
};

struct AppliedEdits {
    size_t Applied = 0;
    // An edit did not fit the text (a damaged record, or the wrong first text): it and those
    // after it were not applied.
    bool Stopped = false;
};

// A text no longer than this (in UTF-16 units) is what the editor can hold, far beyond any
// memory it runs in; an edit that would make it longer is taken for damage.
constexpr qint64 LongestRecoveredText = qint64(1) << 40;

// Applies edits in order, stopping at the first whose positions lie outside the text or that
// would make it longer than longest.
AppliedEdits ApplyEdits(const std::vector<RecordedEdit>& edits, EditTarget& target,
                        qint64 longest = LongestRecoveredText);

// Whether the edit fits a text of the given length and leaves it no longer than longest.
bool Fits(const RecordedEdit& edit, qint64 length, qint64 longest = LongestRecoveredText);
