#pragma once

#include "text/TextBuffer.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// Checks a buffer against a plain QString holding the text it should hold.
namespace BufferModel {

// The line starts of a text, counted the plain way.
inline QList<qsizetype> LineStarts(const QString& text) {
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == u'\n')
            starts.append(i + 1);
    return starts;
}

inline QString PiecesOf(const TextBuffer& buffer, qsizetype position, qsizetype length) {
    QString joined;
    buffer.ForEachPiece(position, length, [&](QStringView piece) { joined += piece; });
    return joined;
}

// The first way in which the buffer differs from the model or breaks the rules of its tree, or
// an empty text. Offsets and lines are all checked in a short text, sampled in a long one.
inline QString Difference(const TextBuffer& buffer, const QString& model,
                          QRandomGenerator& random) {
    if (QString fault = buffer.StructureFault(); !fault.isEmpty())
        return QStringLiteral("In the tree, ") + fault;
    if (buffer.Length() != model.size())
        return QStringLiteral("Length %1, expected %2").arg(buffer.Length()).arg(model.size());
    if (buffer.IsEmpty() != model.isEmpty())
        return QStringLiteral("IsEmpty wrong");
    if (buffer.Text() != model)
        return QStringLiteral("Text() differs");
    const QList<qsizetype> starts = LineStarts(model);
    if (buffer.LineCount() != starts.size())
        return QStringLiteral("LineCount %1, expected %2")
            .arg(buffer.LineCount())
            .arg(starts.size());
    const auto checkLine = [&](qsizetype line) -> QString {
        const qsizetype end = line + 1 < starts.size() ? starts.at(line + 1) - 1 : model.size();
        if (buffer.LineStart(line) != starts.at(line))
            return QStringLiteral("LineStart(%1) %2, expected %3")
                .arg(line)
                .arg(buffer.LineStart(line))
                .arg(starts.at(line));
        if (buffer.LineLength(line) != end - starts.at(line))
            return QStringLiteral("LineLength(%1) %2, expected %3")
                .arg(line)
                .arg(buffer.LineLength(line))
                .arg(end - starts.at(line));
        return {};
    };
    // The line around an offset is checked beside some line breaks, where it goes wrong first,
    // and at some offsets between them: at every offset it would slow the test by half.
    const auto checkOffset = [&](qsizetype offset, bool range = false) -> QString {
        const qsizetype line =
            std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
        if (buffer.LineOf(offset) != line)
            return QStringLiteral("LineOf(%1) %2, expected %3")
                .arg(offset)
                .arg(buffer.LineOf(offset))
                .arg(line);
        const qsizetype end = line + 1 < starts.size() ? starts.at(line + 1) - 1 : model.size();
        if (range) {
            const TextBuffer::LineSpan span = buffer.LineAround(offset);
            if (span.Line != line || span.Start != starts.at(line) || span.End != end)
                return QStringLiteral("LineAround(%1) (%2, %3, %4), expected (%5, %6, %7)")
                    .arg(offset)
                    .arg(span.Line)
                    .arg(span.Start)
                    .arg(span.End)
                    .arg(line)
                    .arg(starts.at(line))
                    .arg(end);
        }
        if (offset < model.size() && buffer.At(offset) != model.at(offset))
            return QStringLiteral("At(%1) differs").arg(offset);
        return {};
    };
    const bool everything = model.size() <= 2000;
    const qsizetype stride = everything ? 1 : std::max<qsizetype>(starts.size() / 100, 1);
    const qsizetype phase = random.bounded(stride);
    for (qsizetype line = 0; line < starts.size(); ++line) {
        if (line > 2 && line + 2 < starts.size() && line % stride != phase)
            continue;
        if (QString problem = checkLine(line); !problem.isEmpty())
            return problem;
        // Either side of each line break is where an index goes wrong first.
        for (qsizetype offset : {starts.at(line) - 1, starts.at(line)})
            if (offset >= 0)
                if (QString problem = checkOffset(offset, line % 4 == 0); !problem.isEmpty())
                    return problem;
    }
    for (qsizetype i = 0, count = everything ? model.size() + 1 : 200; i < count; ++i) {
        const qsizetype offset = everything ? i : random.bounded(model.size() + 1);
        if (QString problem = checkOffset(offset, !everything || i % 16 == 0); !problem.isEmpty())
            return problem;
    }
    if (QString problem = checkOffset(model.size(), true); !problem.isEmpty())
        return problem;
    for (int i = 0; i < 8; ++i) {
        const qsizetype position = random.bounded(model.size() + 1);
        const qsizetype length = random.bounded(model.size() - position + 1);
        if (buffer.Text(position, length) != model.mid(position, length))
            return QStringLiteral("Text(%1, %2) differs").arg(position).arg(length);
        if (PiecesOf(buffer, position, length) != model.mid(position, length))
            return QStringLiteral("ForEachPiece(%1, %2) differs").arg(position).arg(length);
    }
    return {};
}

// length characters drawn from the alphabet, each entry one character (some are pairs).
inline QString RandomText(QRandomGenerator& random, const QStringList& alphabet, qsizetype length) {
    QString text;
    while (text.size() < length)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

// The pieces of a range as the buffer holds them, each Latin-1 one marked by a flag.
struct HeldPiece {
    QString Text;
    bool Latin1 = false;
};

inline QList<HeldPiece> HeldPieces(const TextBuffer& buffer, qsizetype position, qsizetype length) {
    QList<HeldPiece> pieces;
    buffer.ForEachPiece(position, length, [&](PieceView piece) {
        QString text(piece.size(), Qt::Uninitialized);
        piece.WidenInto(reinterpret_cast<char16_t*>(text.data()));
        pieces.append({text, piece.IsLatin1()});
    });
    return pieces;
}

inline QString Joined(const QList<HeldPiece>& pieces) {
    QString joined;
    for (const HeldPiece& piece : pieces)
        joined += piece.Text;
    return joined;
}

// The first way in which the buffer's other readings (pieces as held, views of ranges, copied
// slices) differ from the model, or an empty text.
inline QString ReadingDifference(const TextBuffer& buffer, const QString& model,
                                 QRandomGenerator& random) {
    QString scratch;
    for (int i = 0; i < 8; ++i) {
        const qsizetype position = random.bounded(model.size() + 1);
        const qsizetype length =
            i < 4 ? random.bounded(std::min<qsizetype>(model.size() - position, 300) + 1)
                  : random.bounded(model.size() - position + 1);
        const QString expected = model.mid(position, length);
        if (Joined(HeldPieces(buffer, position, length)) != expected)
            return QStringLiteral("pieces of (%1, %2) differ").arg(position).arg(length);
        if (buffer.View(position, length, scratch) != expected)
            return QStringLiteral("View(%1, %2) differs").arg(position).arg(length);
        const TextSlice slice = buffer.Slice(position, length);
        if (slice.Length() != length || slice.Text() != expected ||
            slice.LineBreaks() != expected.count(u'\n'))
            return QStringLiteral("Slice(%1, %2) differs").arg(position).arg(length);
    }
    for (const HeldPiece& piece : HeldPieces(buffer, 0, buffer.Length()))
        if (piece.Text.size() > buffer.PieceSize())
            return QStringLiteral("a piece of %1 characters").arg(piece.Text.size());
    return {};
}

} // namespace BufferModel
