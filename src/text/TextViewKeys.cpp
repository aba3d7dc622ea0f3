/*
 * Turns key events into edits and caret moves. A key press is looked up in one ordered table; the
 * row found gives an action and a select flag, which run as an edit or as a new caret position,
 * while a key without a row is typed if it carries printable text. The same lookup answers
 * ShortcutOverride beforehand, so what the view claims and what it then does come from one table.
 * Key moves end in MoveCaret, which forgets the column held in preferredX, so a vertical move has
 * to put it back afterwards.
 */
#include "platform/KeyCodes.h"
#include "text/TextView.h"

#include <QKeyEvent>

namespace {

// One control character other than a tab rejects the whole string: "a" and a tab pass, a carriage
// return, an escape or empty text do not.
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
    // The key and its modifiers form a sequence of one chord and must equal the reserved one as a
    // whole, so a reserved sequence of two chords is not matched by a single press.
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
            // The ignored flag tells Qt that the shortcut stands; returning true only keeps the
            // base class from handling the event as well.
            event->ignore();
            return true;
        }
        if (ClaimsShortcut(key)) {
            // Once accepted, the key comes back as an ordinary press to keyPressEvent instead of
            // setting off a shortcut of the window.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// RunKeyAction takes the actions from NextChar on as caret moves through its default branch, so a
// new action that moves nothing needs a case of its own there.
enum class TextView::KeyAction {
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    EraseBefore,
    EraseAfter,
    EraseWordBefore,
    EraseWordAfter,
    TypeTab,
    TypeLineBreak,
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    RowStart,
    RowEnd,
    NextRow,
    PreviousRow,
    NextPage,
    PreviousPage,
    TextStart,
    TextEnd,
};

namespace {

// A key the view acts on: a standard key of the platform, or else a key pressed with exactly
// these modifiers (or with Shift added, where it may be). Earlier rows win.
struct KeyBinding {
    // UnknownKey here means that the row is matched by Key, Modifiers and OrShift instead; for any
    // other value those three are not read.
    QKeySequence::StandardKey Standard;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    bool OrShift;
    TextView::KeyAction Action;
    // For the caret moves: the anchor stays and the selection grows or shrinks, instead of
    // collapsing at the new caret.
    bool Select;
};

using enum TextView::KeyAction;
using Key = QKeySequence;

constexpr KeyBinding Standard(Key::StandardKey key, TextView::KeyAction action,
                              bool select = false) {
    return {key, 0, {}, false, action, select};
}

constexpr KeyBinding Plain(int key, Qt::KeyboardModifiers modifiers, bool orShift,
                           TextView::KeyAction action) {
    return {Key::UnknownKey, key, modifiers, orShift, action, false};
}

// Plain rows compare modifiers exactly. Ctrl+Backspace fails the Backspace row, which allows none
// or Shift, and so can still reach the DeleteStartOfWord row below it. Return and Enter are two
// different keys in Qt, hence a row for each.
const KeyBinding KeyBindings[] = {
    Standard(Key::Undo, Undo),
    Standard(Key::Redo, Redo),
    Plain(Qt::Key_Y, Qt::ControlModifier, false, Redo),
    Standard(Key::Cut, Cut),
    Standard(Key::Copy, Copy),
    Standard(Key::Paste, Paste),
    Standard(Key::SelectAll, SelectAll),
    Plain(Qt::Key_Backspace, Qt::NoModifier, true, EraseBefore),
    Standard(Key::Delete, EraseAfter),
    Standard(Key::DeleteStartOfWord, EraseWordBefore),
    Standard(Key::DeleteEndOfWord, EraseWordAfter),
    Plain(Qt::Key_Tab, Qt::NoModifier, false, TypeTab),
    Plain(Qt::Key_Return, Qt::NoModifier, true, TypeLineBreak),
    Plain(Qt::Key_Enter, Qt::NoModifier, true, TypeLineBreak),
    Standard(Key::SelectNextChar, NextChar, true),
    Standard(Key::MoveToNextChar, NextChar),
    Standard(Key::SelectPreviousChar, PreviousChar, true),
    Standard(Key::MoveToPreviousChar, PreviousChar),
    Standard(Key::SelectNextWord, NextWord, true),
    Standard(Key::MoveToNextWord, NextWord),
    Standard(Key::SelectPreviousWord, PreviousWord, true),
    Standard(Key::MoveToPreviousWord, PreviousWord),
    Standard(Key::SelectStartOfLine, RowStart, true),
    Standard(Key::MoveToStartOfLine, RowStart),
    Standard(Key::SelectEndOfLine, RowEnd, true),
    Standard(Key::MoveToEndOfLine, RowEnd),
    Standard(Key::SelectNextLine, NextRow, true),
    Standard(Key::MoveToNextLine, NextRow),
    Standard(Key::SelectPreviousLine, PreviousRow, true),
    Standard(Key::MoveToPreviousLine, PreviousRow),
    Standard(Key::SelectNextPage, NextPage, true),
    Standard(Key::MoveToNextPage, NextPage),
    Standard(Key::SelectPreviousPage, PreviousPage, true),
    Standard(Key::MoveToPreviousPage, PreviousPage),
    Standard(Key::SelectStartOfDocument, TextStart, true),
    Standard(Key::MoveToStartOfDocument, TextStart),
    Standard(Key::SelectEndOfDocument, TextEnd, true),
    Standard(Key::MoveToEndOfDocument, TextEnd),
};

bool Matches(const KeyBinding& binding, const QKeyEvent* event) {
    if (binding.Standard != Key::UnknownKey)
        return event->matches(binding.Standard);
    // Qt marks keys of the numeric pad with KeypadModifier. Left in, it would make the pad's Enter
    // miss its row, which asks for no modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == binding.Key &&
           (modifiers == binding.Modifiers ||
            (binding.OrShift && modifiers == (binding.Modifiers | Qt::ShiftModifier)));
}

// The pointer leads into the static table, so it stays valid and is not to be freed; null means
// that no row fits.
const KeyBinding* BindingOf(const QKeyEvent* event) {
    for (const KeyBinding& binding : KeyBindings)
        if (Matches(binding, event))
            return &binding;
    return nullptr;
}

// Text typed as it is; Alt is left to the window's menus unless no shortcut of theirs takes it.
bool TypesText(const QKeyEvent* event, Qt::KeyboardModifiers reservedModifiers) {
    return !(event->modifiers() & reservedModifiers) && IsTypedText(event->text());
}

// The two masks differ in Alt alone. Alt+F is not claimed at the override, so a menu can take it;
// if none does, the press arrives and is checked against CommandModifiers, which lets its text be
// typed.
constexpr Qt::KeyboardModifiers ShortcutModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers CommandModifiers = Qt::ControlModifier | Qt::MetaModifier;

} // namespace

bool TextView::ClaimsShortcut(const QKeyEvent* event) const {
    // A table row counts whatever its modifiers, so a bound Ctrl key is claimed. Text counts only
    // without Ctrl, Alt and Meta: a plain letter goes to the view even where the window has a
    // shortcut on that letter.
    return BindingOf(event) || TypesText(event, ShortcutModifiers);
}

void TextView::keyPressEvent(QKeyEvent* event) {
    // Emitted before anything is decided, so listeners also hear of reserved keys and of keys the
    // view has no use for.
    Q_EMIT KeyDown(VirtualKeyCode(event->key()), ShiftState(event->modifiers()));
    if (IsReserved(event)) {
        // The command's shortcut is disabled: the key does nothing.
        event->accept();
        return;
    }
    // The table goes before the text: Return carries a control character that TypesText would
    // refuse, and its row types a line feed instead.
    if (const KeyBinding* binding = BindingOf(event)) {
        RunKeyAction(binding->Action, binding->Select);
    } else if (TypesText(event, CommandModifiers)) {
        TypeText(event->text());
    } else {
        // The base class settles whether the key was taken. Returning here keeps the accept below
        // from overruling it when it ignores the key.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Characters, tabs and line breaks all go in as Typing, the kind whose neighbouring insertions
// UndoHistory can join into one step.
void TextView::TypeText(const QString& text) {
    ReplaceSelection(text, EditKind::Typing);
}

void TextView::RunKeyAction(KeyAction action, bool select) {
    switch (action) {
    case KeyAction::Undo:
        // This calls the view's own method: class scope hides the enumerator of the same name that
        // "using enum" brought in, which is why the cases spell out KeyAction.
        return Undo();
    case KeyAction::Redo:
        return Redo();
    case KeyAction::Cut:
        return Cut();
    case KeyAction::Copy:
        return Copy();
    case KeyAction::Paste:
        return Paste();
    case KeyAction::SelectAll:
        return SelectAll();
    case KeyAction::TypeTab:
        return TypeText(QStringLiteral("\t"));
    case KeyAction::TypeLineBreak:
        return TypeText(QStringLiteral("\n"));
    case KeyAction::EraseBefore:
    case KeyAction::EraseAfter:
    case KeyAction::EraseWordBefore:
    case KeyAction::EraseWordAfter:
        return Erase(action);
    default:
        return MoveByKey(action, select);
    }
}

void TextView::Erase(KeyAction action) {
    using Unit = EditSession::EraseUnit;
    // The two directions take different units. With the caret after an "e" and a combining accent,
    // Backspace takes off the accent alone; Delete from before them removes both.
    const Unit unit = action == KeyAction::EraseBefore       ? Unit::CodePointBefore
                      : action == KeyAction::EraseAfter      ? Unit::ClusterAfter
                      : action == KeyAction::EraseWordBefore ? Unit::WordBefore
                                                             : Unit::WordAfter;
    if (session.Erase(unit))
        EnsureCaretVisible();
}

void TextView::MoveByKey(KeyAction action, bool select) {
    const bool vertical = action == KeyAction::NextRow || action == KeyAction::PreviousRow ||
                          action == KeyAction::NextPage || action == KeyAction::PreviousPage;
    // Read before the move, since MoveCaret resets preferredX and CaretX would then belong to the
    // new row. From x = 120, going down through a row that ends at 40 and on to a longer one comes
    // back to 120.
    const qreal x = vertical && preferredX < 0 ? CaretX() : preferredX;
    MoveCaret(KeyTarget(action, select), select);
    if (vertical)
        preferredX = x;
}

qsizetype TextView::KeyTarget(KeyAction action, bool select) {
    // Left and Right without selecting only drop a selection, at its near end: with anchor 3 and
    // caret 8, Right gives 8 and Left gives 3. The other moves start from the caret even then.
    const bool collapse = !select && HasSelection();
    switch (action) {
    case KeyAction::NextChar:
        return collapse ? qMax(Anchor(), Caret()) : VisualNeighbour(Caret(), true);
    case KeyAction::PreviousChar:
        return collapse ? qMin(Anchor(), Caret()) : VisualNeighbour(Caret(), false);
    case KeyAction::NextWord:
        return session.WordNeighbour(Caret(), true);
    case KeyAction::PreviousWord:
        return session.WordNeighbour(Caret(), false);
    case KeyAction::RowStart:
        return RowStartOf(Caret());
    case KeyAction::RowEnd:
        return RowEndOf(Caret());
    case KeyAction::NextRow:
        return VerticalNeighbour(Caret(), 1);
    case KeyAction::PreviousRow:
        return VerticalNeighbour(Caret(), -1);
    case KeyAction::NextPage:
    case KeyAction::PreviousPage:
        return PageNeighbour(action == KeyAction::NextPage ? VisibleRows() : -VisibleRows());
    case KeyAction::TextStart:
        return 0;
    default:
        return Buffer().Length();
    }
}

// This scrolls the view as well as finding the target, so KeyTarget must run just once for a key
// press.
qsizetype TextView::PageNeighbour(int rows) {
    // The page scrolls with the caret, so the caret keeps its place on the screen.
    const qsizetype to = VerticalNeighbour(Caret(), rows);
    viewRows.Scroll(rows, VisibleRows());
    SyncScrollBar();
    return to;
}

// The sign of rows gives the direction. Running out of rows leads to the very end or start of the
// text, not to the same column in the last row: 30 rows down with 3 left gives the text's length.
qsizetype TextView::VerticalNeighbour(qsizetype position, int rows) {
    const qreal x = preferredX >= 0 ? preferredX : CaretX();
    RowRef row = viewRows.RowOf(position);
    for (; rows > 0; --rows)
        if (!viewRows.Next(row))
            return Buffer().Length();
    for (; rows < 0; ++rows)
        if (!viewRows.Previous(row))
            return 0;
    return PositionInRow(row, x);
}

qsizetype TextView::RowStartOf(qsizetype position) {
    const RowRef row = viewRows.RowOf(position);
    // Layout positions count from the start of the segment: a segment at 1000 whose row starts at
    // 80 in it gives 1080.
    return viewRows.LayoutOf(row).Start + viewRows.TextLineOf(row).textStart();
}

qsizetype TextView::RowEndOf(qsizetype position) {
    const RowRef row = viewRows.RowOf(position);
    const LineLayouts::SegmentLayout& piece = viewRows.LayoutOf(row);
    const QTextLine line = piece.Layout.lineAt(row.Row);
    // In a wrapped row this is also the start of the next row. For 80 plain letters from 0 it is
    // 80, and the caret goes to 79 to stay on its own row.
    const int end = line.textStart() + line.textLength();
    // A wrapped row ends before the character that starts the next one.
    return piece.Start +
           (ViewRows::Wraps(piece, row.Row) ? piece.Layout.previousCursorPosition(end) : end);
}

// Right and left are meant as seen on the screen, which in text of mixed direction is not the
// order of the buffer, so the layout is asked first.
qsizetype TextView::VisualNeighbour(qsizetype position, bool right) {
    const RowRef row = viewRows.RowOf(position);
    const LineLayouts::SegmentLayout& piece = viewRows.LayoutOf(row);
    const int local = int(position - piece.Start);
    const int moved =
        right ? piece.Layout.rightCursorPosition(local) : piece.Layout.leftCursorPosition(local);
    // The layout may go on into the next segment: beyond its own rows the next segment moves.
    if (moved != local && moved <= piece.Length)
        return piece.Start + moved;
    // At the visual edge of the segment: go on in the text's order, into the next line.
    const bool forward = right == (piece.Layout.textOption().textDirection() != Qt::RightToLeft);
    // In a right-to-left segment the Right key gives false here, so leaving by the right edge goes
    // back in the text.
    return forward ? session.NextGrapheme(position) : session.PreviousCodePoint(position);
}

void TextView::MoveCaret(qsizetype position, bool select) {
    const bool changed = session.MoveCaret(position, select);
    // A negative value means that no column is kept; the next vertical move then takes the caret's
    // own x.
    preferredX = -1;
    AfterCaretMoved(changed);
}

// Runs even when the selection stayed the same, as the caret may still have moved; only the signal
// depends on the flag, and it comes last, after the view is up to date.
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
