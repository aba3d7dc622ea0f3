#include "search/DocumentText.h"

#include "search/FindRule.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

DocumentText::DocumentText(QTextDocument* watched, QObject* parent)
    : QObject(parent), document(watched) {
    connect(document, &QTextDocument::contentsChange, this, &DocumentText::Document_ContentsChange);
}

qsizetype DocumentText::DocumentLength() const {
    // The document always ends in a block separator that is not part of its text.
    return document ? std::max(document->characterCount() - 1, 0) : 0;
}

QString DocumentText::DocumentSpan(qsizetype from, qsizetype to) const {
    if (!document)
        return QString();
    if (from == 0 && to == DocumentLength())
        return document->toRawText(); // much faster than a selection over the whole text
    QTextCursor span(document);
    span.setPosition(int(from));
    span.setPosition(int(to), QTextCursor::KeepAnchor);
    return span.selectedText();
}

void DocumentText::Document_ContentsChange(int position, int charsRemoved, int charsAdded) {
    const qsizetype length = DocumentLength();
    // The reported span may reach past the text (the final separator): clamp, never widen
    // what is taken as unchanged.
    const qsizetype head = std::clamp<qsizetype>(position, 0, length);
    const qsizetype tail = std::clamp<qsizetype>(length - position - charsAdded, 0, length);
    if (stale) {
        unchangedHead = std::min(unchangedHead, head);
        unchangedTail = std::min(unchangedTail, tail);
    } else {
        stale = true;
        unchangedHead = head;
        unchangedTail = tail;
    }
    if (qsizetype(charsRemoved) + charsAdded >= length / 2)
        Refresh();
}

void DocumentText::Refresh() {
    if (!stale)
        return;
    const qsizetype length = DocumentLength();
    qsizetype head = std::min({unchangedHead, text.size(), length});
    qsizetype tail = std::min({unchangedTail, text.size() - head, length - head});
    // A surrogate folds together with its neighbours: let the span begin and end outside any
    // run of surrogates, so that it folds as it does within the whole text.
    while (head > 0 && text.at(head - 1).isSurrogate())
        --head;
    while (tail > 0 && text.at(text.size() - tail).isSurrogate())
        --tail;
    // Reading most of the text span by span is slower than reading it whole.
    if ((length - head - tail) * 4 >= length)
        head = tail = 0;
    const QString span = DocumentSpan(head, length - tail);
    const qsizetype replaced = text.size() - head - tail;
    if (head == 0 && tail == 0) {
        text = span;
        if (keepFolded)
            folded = CaseFolded(span);
    } else {
        text.replace(head, replaced, span);
        if (keepFolded)
            folded.replace(head, replaced, CaseFolded(span));
    }
    stale = false;
    // A mismatch would mean the document reported less than it changed: start afresh.
    if (text.size() != length) {
        text = DocumentSpan(0, length);
        if (keepFolded)
            folded = CaseFolded(text);
    }
}

const QString& DocumentText::Text() {
    Refresh();
    return text;
}

const QString& DocumentText::FoldedText() {
    Refresh();
    if (!keepFolded) {
        folded = CaseFolded(text);
        keepFolded = true;
    }
    return folded;
}

QString InDocumentForm(const QString& text) {
    QString form = text;
    form.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    return form;
}
