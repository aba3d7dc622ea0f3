/*
 * Cuts a long line into stretches of about SegmentLength characters by arithmetic and a short look
 * back, keeping no state. Of calls Start, so columns and boundaries follow one rule.
 */
#include "text/LineSegments.h"

namespace LineSegments {
namespace {

// How far back a boundary may move to fall after a blank.
constexpr qsizetype BlankLookback = SegmentLength / 8;
// How far back it may move to leave a cluster of combining marks or joiners whole.
constexpr qsizetype ClusterLookback = 64;

bool Continues(QChar c) {
    return c.isLowSurrogate() || c.isMark() || c.unicode() == 0x200D ||
           (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F);
}

bool SafeAt(const TextBuffer& buffer, qsizetype at) {
    return !Continues(buffer.At(at)) && buffer.At(at - 1).unicode() != 0x200D;
}

} // namespace

qsizetype Count(qsizetype lineLength) {
    // Rounds up: 4096 characters make one segment, 4097 make two, and an empty line still has one.
    return qMax<qsizetype>(1, (lineLength + SegmentLength - 1) / SegmentLength);
}

qsizetype Start(const TextBuffer& buffer, qsizetype lineStart, qsizetype lineLength,
                qsizetype index) {
    if (index <= 0)
        return 0;
    const qsizetype target = qMin(index * SegmentLength, lineLength);
    for (qsizetype at = target; at > target - BlankLookback; --at) {
        const QChar before = buffer.At(lineStart + at - 1);
        // A combining mark may follow the blank, so this cut must pass SafeAt too.
        if ((before == u' ' || before == u'\t') && SafeAt(buffer, lineStart + at))
            return at;
    }
    for (qsizetype at = target; at > target - ClusterLookback; --at)
        if (SafeAt(buffer, lineStart + at))
            return at;
    return target;
}

qsizetype Of(const TextBuffer& buffer, qsizetype lineStart, qsizetype lineLength,
             qsizetype column) {
    const qsizetype count = Count(lineLength);
    qsizetype index = qMin(column / SegmentLength, count - 1);
    // Boundaries only move back from multiples of SegmentLength, so the next may lie at or before
    // the column: with Start at 4086 for index 1, column 4090 goes from 0 to 1.
    if (index > 0 && Start(buffer, lineStart, lineLength, index) > column)
        --index;
    else if (index + 1 < count && Start(buffer, lineStart, lineLength, index + 1) <= column)
        ++index;
    return index;
}

} // namespace LineSegments
