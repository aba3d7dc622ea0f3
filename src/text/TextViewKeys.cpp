#include "platform/KeyCodes.h"
#include "text/TextView.h"

#include <QKeyEvent>
#include <QTextBoundaryFinder>

namespace {

// Around a position, this much of its line is enough to find word and cluster boundaries.
constexpr qsizetype BoundaryWindow = 1024;

bool IsTypedText(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control && c != u'\t')
            return false;
    return true;
}

} // namespace

bool TextView::IsReserved(const QKeyEvent* event) const {
    const QKeySequence pressed(event->keyCombination());
    for (const QKeySequence& key : reserved)
        if (key == pressed)
            return true;
    return false;
}

bool TextView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Not claiming the override lets the window's shortcut run its command.
        if (IsReserved(key)) {
            event->ignore();
            return true;
        }
        if (Handles(key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TextView::Handles(QKeyEvent* event) const {
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Cut,
        QKeySequence::Copy,
        QKeySequence::Paste,
        QKeySequence::SelectAll,
        QKeySequence::Delete,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToNextLine,
        QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage,
        QKeySequence::MoveToPreviousPage,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectNextLine,
        QKeySequence::SelectPreviousLine,
        QKeySequence::SelectNextPage,
        QKeySequence::SelectPreviousPage,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
    };
    for (QKeySequence::StandardKey key : keys)
        if (event->matches(key))
            return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & Qt::ControlModifier && event->key() == Qt::Key_Y)
        return true;
    return !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
           (IsTypedText(event->text()) || event->key() == Qt::Key_Backspace ||
            event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

void TextView::keyPressEvent(QKeyEvent* event) {
    Q_EMIT KeyDown(VirtualKeyCode(event->key()), ShiftState(event->modifiers()));
    if (IsReserved(event)) {
        // The command's shortcut is disabled: the key does nothing.
        event->accept();
        return;
    }
    if (HandleEditKey(event) || HandleMoveKey(event)) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = !(modifiers & ~Qt::ShiftModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        TypeText(QStringLiteral("\n"));
    } else if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) &&
               IsTypedText(event->text())) {
        TypeText(event->text());
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TextView::TypeText(const QString& text) {
    ReplaceSelection(text, EditKind::Typing);
}

bool TextView::HandleEditKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Undo)) {
        Undo();
    } else if (event->matches(QKeySequence::Redo) ||
               (modifiers == Qt::ControlModifier && event->key() == Qt::Key_Y)) {
        Redo();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->key() == Qt::Key_Backspace && !(modifiers & ~Qt::ShiftModifier)) {
        if (HasSelection())
            ReplaceSelection(QStringView(), EditKind::Erasing);
        else if (caret > 0)
            Replace(PreviousCodePoint(caret), caret - PreviousCodePoint(caret), QStringView(),
                    EditKind::Erasing);
    } else if (event->matches(QKeySequence::Delete)) {
        if (HasSelection())
            ReplaceSelection(QStringView(), EditKind::Erasing);
        else if (caret < buffer.Length())
            Replace(caret, NextGrapheme(caret) - caret, QStringView(), EditKind::Erasing);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!HasSelection())
            SetCaret(WordNeighbour(caret, false), true);
        ReplaceSelection(QStringView(), EditKind::Erasing);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (!HasSelection())
            SetCaret(WordNeighbour(caret, true), true);
        ReplaceSelection(QStringView(), EditKind::Erasing);
    } else if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier) {
        TypeText(QStringLiteral("\t"));
    } else {
        return false;
    }
    return true;
}

bool TextView::HandleMoveKey(QKeyEvent* event) {
    const auto is = [event](QKeySequence::StandardKey move, QKeySequence::StandardKey select,
                            bool& selecting) {
        selecting = event->matches(select);
        return selecting || event->matches(move);
    };
    bool select = false;
    const qreal x = preferredX >= 0 ? preferredX : CaretX();
    bool keepX = false;
    qsizetype to = caret;
    if (is(QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, select)) {
        to = !select && HasSelection() ? qMax(anchor, caret) : VisualNeighbour(caret, true);
    } else if (is(QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, select)) {
        to = !select && HasSelection() ? qMin(anchor, caret) : VisualNeighbour(caret, false);
    } else if (is(QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, select)) {
        to = WordNeighbour(caret, true);
    } else if (is(QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, select)) {
        to = WordNeighbour(caret, false);
    } else if (is(QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, select)) {
        to = RowStartOf(caret);
    } else if (is(QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, select)) {
        to = RowEndOf(caret);
    } else if (is(QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, select)) {
        to = VerticalNeighbour(caret, 1);
        keepX = true;
    } else if (is(QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, select)) {
        to = VerticalNeighbour(caret, -1);
        keepX = true;
    } else if (is(QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, select)) {
        // The page scrolls with the caret, so the caret keeps its place on the screen.
        to = VerticalNeighbour(caret, VisibleRows());
        ScrollRows(VisibleRows());
        SyncScrollBar();
        keepX = true;
    } else if (is(QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, select)) {
        to = VerticalNeighbour(caret, -VisibleRows());
        ScrollRows(-VisibleRows());
        SyncScrollBar();
        keepX = true;
    } else if (is(QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
                  select)) {
        to = 0;
    } else if (is(QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, select)) {
        to = buffer.Length();
    } else {
        return false;
    }
    MoveCaret(to, select);
    if (keepX)
        preferredX = x;
    return true;
}

qsizetype TextView::VerticalNeighbour(qsizetype position, int rows) {
    const qreal x = preferredX >= 0 ? preferredX : CaretX();
    RowRef row = RowOf(position);
    for (; rows > 0; --rows)
        if (!NextRow(row))
            return buffer.Length();
    for (; rows < 0; ++rows)
        if (!PreviousRow(row))
            return 0;
    return PositionInRow(row, x);
}

qsizetype TextView::RowStartOf(qsizetype position) {
    const RowRef row = RowOf(position);
    return PieceOf(row).Start + TextLineOf(row).textStart();
}

qsizetype TextView::RowEndOf(qsizetype position) {
    const RowRef row = RowOf(position);
    const LineLayouts::Piece& piece = PieceOf(row);
    const QTextLine line = piece.Layout.lineAt(row.Row);
    const int end = line.textStart() + line.textLength();
    // A wrapped row ends before the character that starts the next one.
    return piece.Start + (Wraps(piece, row.Row) ? piece.Layout.previousCursorPosition(end) : end);
}

qsizetype TextView::VisualNeighbour(qsizetype position, bool right) {
    const RowRef row = RowOf(position);
    const LineLayouts::Piece& piece = PieceOf(row);
    const int local = int(position - piece.Start);
    const int moved =
        right ? piece.Layout.rightCursorPosition(local) : piece.Layout.leftCursorPosition(local);
    // The layout may go on into the next segment: beyond its own rows the next segment moves.
    if (moved != local && moved <= piece.Length)
        return piece.Start + moved;
    // At the visual edge of the segment: go on in the text's order, into the next line.
    const bool forward = right == (piece.Layout.textOption().textDirection() != Qt::RightToLeft);
    if (forward)
        return position < buffer.Length() ? NextGrapheme(position) : position;
    if (position == 0)
        return 0;
    return buffer.At(position - 1) == u'\n' ? position - 1 : PreviousCodePoint(position);
}

qsizetype TextView::NextGrapheme(qsizetype position) {
    if (position >= buffer.Length())
        return buffer.Length();
    if (buffer.At(position) == u'\n')
        return position + 1;
    const qsizetype line = buffer.LineOf(position);
    const qsizetype lineEnd = buffer.LineStart(line) + buffer.LineLength(line);
    const qsizetype length = qMin(BoundaryWindow, lineEnd - position);
    const QString text = buffer.Text(position, length);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(0);
    const qsizetype next = finder.toNextBoundary();
    return position + (next > 0 ? next : length);
}

qsizetype TextView::PreviousCodePoint(qsizetype position) const {
    if (position >= 2 && buffer.At(position - 1).isLowSurrogate() &&
        buffer.At(position - 2).isHighSurrogate())
        return position - 2;
    return qMax<qsizetype>(0, position - 1);
}

qsizetype TextView::WordNeighbour(qsizetype position, bool forward) {
    const qsizetype line = buffer.LineOf(position);
    const qsizetype lineStart = buffer.LineStart(line);
    const qsizetype lineEnd = lineStart + buffer.LineLength(line);
    if (forward && position == lineEnd)
        return qMin(buffer.Length(), position + 1);
    if (!forward && position == lineStart)
        return qMax<qsizetype>(0, position - 1);
    const qsizetype from = qMax(lineStart, position - BoundaryWindow);
    const qsizetype to = qMin(lineEnd, position + BoundaryWindow);
    QTextLayout layout(buffer.Text(from, to - from));
    int at = int(position - from);
    at = forward ? layout.nextCursorPosition(at, QTextLayout::SkipWords)
                 : layout.previousCursorPosition(at, QTextLayout::SkipWords);
    return from + at;
}

void TextView::SetCaret(qsizetype position, bool select) {
    caret = qBound<qsizetype>(0, position, buffer.Length());
    if (!select)
        anchor = caret;
}

void TextView::MoveCaret(qsizetype position, bool select) {
    const qsizetype oldAnchor = anchor;
    const qsizetype oldCaret = caret;
    SetCaret(position, select);
    preferredX = -1;
    history.BreakMerge();
    AfterCaretMoved(oldAnchor != anchor || oldCaret != caret);
}

void TextView::AfterCaretMoved(bool selectionChanged) {
    EnsureCaretVisible();
    FindRowsLater();
    RestartBlink();
    viewport()->update();
    if (HasSelection())
        OfferPrimarySelection();
    NotifyAccessibleCaret();
    TellInputMethod();
    if (selectionChanged)
        Q_EMIT SelectionChanged();
}
