#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The text of a document with an index of its line starts. Positions are UTF-16 code-unit
// offsets; a line break is one '\n' (a '\r' is an ordinary character of its line).
class TextBuffer {
public:
    TextBuffer();
    // Takes the text and builds its index.
    explicit TextBuffer(QString text);

    qsizetype Length() const { return text.size(); }
    bool IsEmpty() const { return text.isEmpty(); }
    // The number of '\n' plus one.
    qsizetype LineCount() const { return qsizetype(lineStarts.size()); }
    // The offset of the line's first character; 0 <= line < LineCount().
    qsizetype LineStart(qsizetype line) const;
    // The line's length without its '\n'; 0 <= line < LineCount().
    qsizetype LineLength(qsizetype line) const;
    // The line that holds offset; 0 <= offset <= Length(), and Length() is on the last line.
    qsizetype LineOf(qsizetype offset) const;
    // 0 <= offset < Length().
    QChar At(qsizetype offset) const { return text.at(offset); }
    // A copy of the range; the range lies within the text.
    QString Text(qsizetype position, qsizetype length) const;
    // A copy of the whole text.
    QString Text() const { return text; }
    // Calls visit(QStringView) for each stored piece of the range, in order, without copying.
    // The views are valid until the next edit.
    template <typename Visit>
    void ForEachPiece(qsizetype position, qsizetype length, Visit&& visit) const {
        if (length > 0)
            visit(QStringView(text).mid(position, length));
    }

    // 0 <= position <= Length().
    void Insert(qsizetype position, QStringView inserted);
    // The range lies within the text.
    void Remove(qsizetype position, qsizetype length);
    // Adds text at the end: lets a loader fill the buffer piece by piece as it decodes.
    void Append(QStringView appended) { Insert(Length(), appended); }
    // Replaces everything.
    void SetText(QString replacement);

private:
    void Reindex();

    QString text;
    std::vector<qsizetype> lineStarts;
};
