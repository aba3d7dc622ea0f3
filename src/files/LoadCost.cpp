#include "files/LoadCost.h"

#include "files/Utf16WithoutMark.h"
#include "platform/AvailableMemory.h"
#include "platform/Failure.h"
#include "text/LineSegments.h"

#include <QChar>
#include <QStringDecoder>

#include <algorithm>

namespace {
// Peaks measured with bench_loadcost, with a margin; see bench/RESULTS.md for the table. A load
// decodes a block at a time straight into the buffer's pieces, never holding the file's bytes
// or the text whole beside them: a piece of Latin-1 characters takes a byte a character, any
// other two, plus its node. Measured resident, 1.03 to 1.10 bytes a Latin-1 character and 2.05
// any other; the address space (what a limit counts) up to 2.6 for UTF-16, from the decoder's
// blocks freed but kept by malloc. An undo of a removal of all the text puts back the removed
// pieces themselves and took nothing measurable; the room kept for it is the list of those
// pieces. Lines cost nothing measurable (the buffer counts breaks per piece, not per line), nor
// does a long line (it is shaped a segment at a time).
constexpr qint64 Latin1PerThousand = 1100; // bytes per thousand characters held one byte each
constexpr qint64 Utf16PerThousand = 2600;  // bytes per thousand characters held as UTF-16
constexpr qint64 UndoPerThousand = 40;     // the removed pieces' list, as an undo keeps it
// Reading whole the bytes of a file that tells no length, then decoding them.
constexpr qint64 ReadPerByte = 3;
// A paste: the text handed in, the buffer's copy of it and the undo history's.
constexpr qint64 TextAreaPerCharacter = 5;
constexpr qint64 TextAreaPerLine = 1;     // its share of the buffer's pieces
constexpr qint64 ShapedPerCharacter = 48; // glyphs, advances and offsets of a shaped segment
// What any load takes: a block read, its text decoded and checked, a segment shaped, and the
// stacks and arenas of the threads that paint, which come and go.
constexpr qint64 Overhead = 32 << 20;

bool IsLatin1(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

bool HoldsWindows1252Only(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return (quint8(c) & 0xE0) == 0x80; });
}

// What the head says of the text: characters per byte of the file, and whether they are all
// Latin-1, read as the loader would read the head (files/DocumentFormat.h).
struct HeadReading {
    double CharactersPerByte = 1;
    bool Latin1 = true;
};

HeadReading ReadingOf(QByteArrayView head) {
    if (head.isEmpty())
        return {};
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || Utf16ByNulPattern(head))
        return {0.5, false};
    // A character the head's end cuts is held back, not an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(head);
    if (!utf8.hasError())
        return {double(text.size()) / double(head.size()), IsLatin1(text)};
    return {1, !HoldsWindows1252Only(head)};
}
} // namespace

TextShape ShapeOf(QStringView text) {
    TextShape shape;
    shape.Characters = text.size();
    qint64 lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
            shape.LongestLine = qMax(shape.LongestLine, i - lineStart);
            lineStart = i + 1;
            ++shape.Lines;
        }
    }
    shape.LongestLine = qMax(shape.LongestLine, text.size() - lineStart);
    return shape;
}

qint64 LoadCost(qint64 fileBytes, QByteArrayView head) {
    const HeadReading reading = ReadingOf(head);
    const qint64 characters = qint64(double(fileBytes) * reading.CharactersPerByte) + 1;
    const qint64 perThousand =
        (reading.Latin1 ? Latin1PerThousand : Utf16PerThousand) + UndoPerThousand;
    return Overhead + characters / 1000 * perThousand + perThousand +
           ShapedPerCharacter * LineSegments::SegmentLength;
}

void CheckRoomToLoad(qint64 fileBytes, QByteArrayView head) {
    if (!FitsInMemory(LoadCost(fileBytes, head), AvailableMemory()))
        throw MakeFailure(ErrorNumber::OutOfMemory);
}

qint64 ReadCost(qint64 fileBytes) {
    return Overhead + ReadPerByte * fileBytes;
}

qint64 TextAreaCost(const TextShape& shape) {
    return Overhead + TextAreaPerCharacter * shape.Characters + TextAreaPerLine * shape.Lines +
           ShapedPerCharacter * qMin(shape.LongestLine, LineSegments::SegmentLength);
}

bool FitsInMemory(qint64 costBytes, qint64 availableBytes) {
    return availableBytes >= 0 && costBytes <= availableBytes;
}
