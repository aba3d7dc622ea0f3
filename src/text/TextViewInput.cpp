#include "text/TextView.h"

#include <QInputMethodEvent>
#include <QTextCharFormat>

namespace {
// The surrounding text an input method sees: this much on either side of the caret.
constexpr qsizetype SurroundingReach = 512;
} // namespace

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    const bool composing = !event->preeditString().isEmpty();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qsizetype from =
                qBound<qsizetype>(0, caret + event->replacementStart(), buffer.Length());
            SetCaret(from, false);
            SetCaret(from + event->replacementLength(), true);
        }
        ReplaceSelection(event->commitString(), EditKind::Typing);
    }
    // Composing over a selection replaces it, as typing does.
    if (composing && HasSelection())
        ReplaceSelection(QStringView(), EditKind::Typing);
    // Formats count from the segment's start; the preedit sits at the caret inside it.
    const int at = int(caret - PieceOf(RowOf(caret)).Start);
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type != QInputMethodEvent::TextFormat)
            continue;
        const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
        if (format.isValid())
            formats.append({at + attribute.start, attribute.length, format});
    }
    if (composing && formats.isEmpty()) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        formats.append({at, int(event->preeditString().size()), underline});
    }
    layouts.SetPreedit(buffer, caret, event->preeditString(), formats);
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto* self = const_cast<TextView*>(this);
    const qsizetype line = buffer.LineOf(caret);
    const qsizetype lineStart = buffer.LineStart(line);
    const qsizetype lineEnd = lineStart + buffer.LineLength(line);
    const qsizetype from = qMax(lineStart, qMin(caret, anchor) - SurroundingReach);
    const qsizetype to = qMin(lineEnd, qMax(caret, anchor) + SurroundingReach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
        const QRect rect = self->CaretRect();
        return rect.translated(viewport()->pos());
    }
    case Qt::ImFont:
        return font();
    case Qt::ImSurroundingText:
        return buffer.Text(from, to - from);
    case Qt::ImCursorPosition:
        return int(caret - from);
    case Qt::ImAnchorPosition:
        return int(qBound(from, anchor, to) - from);
    case Qt::ImAbsolutePosition:
        return caret;
    case Qt::ImCurrentSelection:
        return SelText();
    case Qt::ImTextBeforeCursor:
        return buffer.Text(from, caret - from);
    case Qt::ImTextAfterCursor:
        return buffer.Text(caret, to - caret);
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
