#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

// A copy of a text document's text for searching, with each line break as the document holds
// it (U+2029), so that its positions are the document's positions. Reading the whole text out
// of a large document costs more than a search itself, so the copy is kept: an edit only marks
// the span it touched, and the next read copies just that span. A change about as large as the
// text (a load, New, Replace All) is copied at once, while it is being paid for anyway.
class DocumentText : public QObject {
    Q_OBJECT
public:
    explicit DocumentText(QTextDocument* document, QObject* parent = nullptr);

    // The text as the document holds it now.
    const QString& Text();
    // Text() case-folded (FindRule's comparison form for mode 1), kept from the first call on.
    const QString& FoldedText();

private:
    void Document_ContentsChange(int position, int charsRemoved, int charsAdded);
    void Refresh();
    qsizetype DocumentLength() const;
    QString DocumentSpan(qsizetype from, qsizetype to) const;

    QPointer<QTextDocument> document;
    QString text;
    QString folded;
    bool keepFolded = false;
    // When stale, the first `unchangedHead` and the last `unchangedTail` characters of `text`
    // are still those of the document.
    bool stale = true;
    qsizetype unchangedHead = 0;
    qsizetype unchangedTail = 0;
};

// A term or replacement in the document's form: each '\n' becomes the document's line break.
QString InDocumentForm(const QString& text);
