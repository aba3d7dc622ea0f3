#pragma once

#include <functional>

#include "text/TextBuffer.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

// Where the hits of a replace-each lie (ascending, none overlapping the next): each as its gap
// from the end of the hit before it, or from the start of the text for the first. The gaps stay
// the same when every hit changes length alike, so one list places the hits both in the text
// before the change and in the text after it. A gap takes a byte for each 7 bits it needs.
class HitGaps {
public:
    // Adds a hit of `length` units at `position`, at or after the end of the one before.
    void Add(qsizetype position, qsizetype length);
    qsizetype Count() const { return count; }
    bool IsEmpty() const { return count == 0; }
    // Where the first hit starts; 0 when there is none.
    qsizetype First() const { return first; }
    // The end of the last hit, when each is `length` long.
    qsizetype End(qsizetype length) const { return sum + count * length; }
    qsizetype HeldBytes() const { return gaps.size(); }
    // Gives back the room kept for more hits.
    void Squeeze() {
        gaps.resize(used);
        gaps.squeeze();
    }
    // The positions of the hits, when each is `length` long.
    std::vector<qint64> Positions(qsizetype length) const;

    // Walks the hits in order, for hits of a given length.
    class Cursor {
    public:
        Cursor(const HitGaps& hits, qsizetype length);
        bool AtEnd() const { return atEnd; }
        qsizetype Position() const { return position; }
        void Next();

    private:
        const uchar* at;
        const uchar* end;
        qsizetype length;
        qsizetype position = 0;
        bool atEnd = false;
    };

private:
    QByteArray gaps; // unsigned LEB128, in its first `used` bytes
    qsizetype used = 0;
    qsizetype count = 0;
    qsizetype first = 0;
    qsizetype sum = 0;     // of the gaps
    qsizetype lastEnd = 0; // of the last hit added
};

// The texts of a replace-each on one side of it: one text for every hit, or a text of its own
// for each, all of one length, one after another. Kept one byte a character where they are
// Latin-1.
class HitTexts {
public:
    HitTexts() = default;
    // One text for every hit.
    explicit HitTexts(QStringView text);
    // A text of `each` units for each hit, one after another in texts.
    static HitTexts EachOwn(QStringView texts, qsizetype each);

    // Whether one text stands for every hit.
    bool Shared() const { return shared; }
    qsizetype Each() const { return each; }
    PieceView At(qsizetype hit) const;
    // The one text, or every hit's one after another.
    QString Text() const;
    qsizetype HeldBytes() const { return narrow ? latin1.size() : 2 * utf16.size(); }

private:
    HitTexts(QStringView texts, qsizetype each, bool shared);

    QByteArray latin1;
    QString utf16;
    qsizetype each = 0;
    bool narrow = true;
    bool shared = true;
};

// Replace All as a change: at each hit, Removed's text for it gave way to Inserted's. Its undo
// keeps the replaced texts and the gaps, never a second copy of the document.
struct ReplaceEachChange {
    HitGaps Hits;
    HitTexts Removed;
    HitTexts Inserted;

    // The range the change spans, from its first hit to the end of its last, before and after.
    qsizetype Position() const { return Hits.First(); }
    qsizetype RemovedLength() const { return Span(Removed.Each()); }
    qsizetype InsertedLength() const { return Span(Inserted.Each()); }
    // The change that takes this one back.
    ReplaceEachChange Reversed() const { return {Hits, Inserted, Removed}; }
    qsizetype HeldBytes() const {
        return Hits.HeldBytes() + Removed.HeldBytes() + Inserted.HeldBytes();
    }

private:
    qsizetype Span(qsizetype each) const {
        return Hits.IsEmpty() ? 0 : Hits.End(each) - Hits.First();
    }
};

// The texts of the hits, each `length` long, read in one walk over the buffer's pieces: one
// text when they are all the same.
HitTexts ReadHitTexts(const TextBuffer& buffer, const HitGaps& hits, qsizetype length);

// At each hit, `length` units of the buffer give way to inserted's text for it; the hits lie
// within the text. The new text is built once, in blocks of about a megabyte, one byte a
// character while what goes in is Latin-1, from the pieces between the hits and the texts
// inserted, and takes the old text's place: O(the text), with no copy of it held whole.
// read, if given, hears now and then how many units of the old text have been read.
void ReplaceHits(TextBuffer& buffer, const HitGaps& hits, qsizetype length,
                 const HitTexts& inserted, const std::function<void(qsizetype read)>& read = {});

// Makes the change on a buffer that holds the text before it, whose hits hold Removed's texts
// (not checked); read as ReplaceHits'.
inline void ApplyReplaceEach(TextBuffer& buffer, const ReplaceEachChange& change,
                             const std::function<void(qsizetype read)>& read = {}) {
    ReplaceHits(buffer, change.Hits, change.Removed.Each(), change.Inserted, read);
}

// What the change replaced, from its first hit to the end of its last, rebuilt from the buffer
// that holds the text after it; at most `most` units of it (or all, when negative).
QString RemovedText(const TextBuffer& after, const ReplaceEachChange& change, qsizetype most = -1);
