#include "files/LoadCost.h"

#include <QChar>

namespace {
// Address space grown to the peak of a load, a resize and a paint, measured with bench_loadcost
// on files of line feeds, of 10, 74, 1000 and 20000-character lines and of single lines of 2 and
// 10 MB, with a margin. The resize counts: a new width gives every line a layout of its own.
// A line feed measured 424 bytes resident and 508 to 690 of address space, the most when the
// block table's growth could not stay in place.
constexpr qint64 ReadPerByte = 6;          // the bytes, the decoded text, a line-break pass
constexpr qint64 TextAreaPerCharacter = 8; // its copy of the text, grown in steps
constexpr qint64 TextAreaPerLine = 700;    // a block, its fragment and its layout
constexpr qint64 ShapedPerCharacter = 48;  // glyphs, advances and offsets of a shaped line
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
           ShapedPerCharacter * shape.LongestLine;
}

bool FitsInMemory(qint64 costBytes, qint64 availableBytes) {
    return availableBytes >= 0 && costBytes <= availableBytes;
}
