#include "text/TextBoundaries.h"
#include "text/TextView.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTextCharFormat>

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    const QString& preedit = event->preeditString();
    const bool composing = !preedit.isEmpty();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qsizetype from =
                qBound<qsizetype>(0, Caret() + event->replacementStart(), Buffer().Length());
            session.SetCaret(from, false);
            session.SetCaret(from + event->replacementLength(), true);
        }
        ReplaceSelection(event->commitString(), EditKind::Typing);
        // A commit ends the run of typing it joins, so each one is undone on its own.
        session.BreakMerge();
    }
    // Composing over a selection replaces it, as typing does.
    if (composing && HasSelection())
        ReplaceSelection(QStringView(), EditKind::Typing);
    // The keys that compose are typing that has changed nothing yet.
    if (composing)
        session.TypingGoesOn();
    // Formats count from the segment's start; the preedit sits at the caret inside it.
    const int at = int(Caret() - viewRows.LayoutOf(viewRows.RowOf(Caret())).Start);
    QList<QTextLayout::FormatRange> formats;
    preeditCaret = int(preedit.size());
    bool caretHidden = false;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCaret = qBound(0, attribute.start, int(preedit.size()));
            caretHidden = attribute.length == 0;
        }
        if (attribute.type != QInputMethodEvent::TextFormat)
            continue;
        const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
        if (format.isValid())
            formats.append({at + attribute.start, attribute.length, format});
    }
    preeditCaretHidden = composing && caretHidden;
    if (composing && formats.isEmpty()) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        formats.append({at, int(preedit.size()), underline});
    }
    layouts.SetPreedit(Buffer(), Caret(), preedit, formats);
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    TellInputMethod();
    event->accept();
}

int TextView::PreeditCaret(qsizetype position) const {
    return layouts.PreeditPosition() == position ? preeditCaret : 0;
}

void TextView::TellInputMethod() {
    updateMicroFocus(Qt::ImQueryInput);
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto* self = const_cast<TextView*>(this);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return self->CaretRect().translated(viewport()->pos());
    case Qt::ImAnchorRectangle:
        return self->CaretRectAt(Anchor()).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImAbsolutePosition:
        return Caret();
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImReadOnly:
        return false;
    default:
        break;
    }
    // The text around the caret within its line, never splitting a surrogate pair; every
    // position and text below is taken from this one window, the anchor held inside it.
    const auto [from, to] = TextBoundaries::Window(Buffer(), Caret());
    const qsizetype anchorAt = qBound(from, Anchor(), to);
    switch (query) {
    case Qt::ImSurroundingText:
        return Buffer().Text(from, to - from);
    case Qt::ImCursorPosition:
        return int(Caret() - from);
    case Qt::ImAnchorPosition:
        return int(anchorAt - from);
    case Qt::ImCurrentSelection:
        return Buffer().Text(qMin(Caret(), anchorAt), qAbs(Caret() - anchorAt));
    case Qt::ImTextBeforeCursor:
        return Buffer().Text(from, Caret() - from);
    case Qt::ImTextAfterCursor:
        return Buffer().Text(Caret(), to - Caret());
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
