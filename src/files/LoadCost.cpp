#include "files/LoadCost.h"

#include "text/LineSegments.h"

#include <QChar>

namespace {
// Peaks of a load, a resize and a paint, measured with bench_loadcost on files of line feeds
// (LF and CR LF), of 10, 73, 1000 and 20000-character lines and of single lines of 2 and 10 MB,
// with a margin. Reading decodes a block at a time into a text allocated once, never holding
// the file's bytes whole: opening 50 and 200 MB of ASCII through the window (bench_files
// LoadDocument) peaked 104.5 and 404.9 MB above the empty editor, 2.1 and 2.0 bytes resident
// per byte, where reading the file whole before decoding it peaked 149.7 and 599.7 MB (3.0).
// The text area adopts the decoded text (0.4 to 1.1 MB resident whatever its size, or a
// copy when the decoding left slack); a paste of the same texts measured 4.0 to 4.2 bytes per
// character, the most it takes: the buffer's copy and the undo history's. Lines cost nothing
// measurable (the buffer counts breaks per piece, not per line), nor does a long line (it is
// shaped a segment at a time). The address space grew as much, within 16 MB, in one malloc
// arena; each further thread's arena reserves 64 MB more, which under a limit fails harmlessly.
constexpr qint64 ReadPerByte = 3;          // the decoded text, and a block's pieces
constexpr qint64 TextAreaPerCharacter = 5; // the buffer's copy of the text and the history's
constexpr qint64 TextAreaPerLine = 1;      // its share of the buffer's pieces
constexpr qint64 ShapedPerCharacter = 48;  // glyphs, advances and offsets of a shaped segment
constexpr qint64 Overhead = 16 << 20;      // what any load takes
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
