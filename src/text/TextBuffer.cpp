#include "text/TextBuffer.h"

#include <algorithm>

TextBuffer::TextBuffer() : lineStarts{0} {}

TextBuffer::TextBuffer(QString initial) : text(std::move(initial)) {
    Reindex();
}

void TextBuffer::Reindex() {
    lineStarts.assign(1, 0);
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == u'\n')
            lineStarts.push_back(i + 1);
}

qsizetype TextBuffer::LineStart(qsizetype line) const {
    return lineStarts.at(size_t(line));
}

qsizetype TextBuffer::LineLength(qsizetype line) const {
    const qsizetype end = line + 1 < LineCount() ? LineStart(line + 1) - 1 : Length();
    return end - LineStart(line);
}

qsizetype TextBuffer::LineOf(qsizetype offset) const {
    return qsizetype(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) -
                     lineStarts.begin()) -
           1;
}

QString TextBuffer::Text(qsizetype position, qsizetype length) const {
    return text.mid(position, length);
}

void TextBuffer::Insert(qsizetype position, QStringView inserted) {
    text.insert(position, inserted);
    Reindex();
}

void TextBuffer::Remove(qsizetype position, qsizetype length) {
    text.remove(position, length);
    Reindex();
}

void TextBuffer::SetText(QString replacement) {
    text = std::move(replacement);
    Reindex();
}
