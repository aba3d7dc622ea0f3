/*
 * Lets a screen reader read, select and edit a TextView, and tells it of changes. Build hands Qt
 * an interface whose methods ask the view afresh at each call and keep no text of their own.
 * Positions leave through Offset, which fits them into an int, and long texts are cut by StartOf.
 * In the other direction, the TextView methods at the end turn an edit into a text event followed
 * by selection and caret events, sent through TextViewAnnouncer. They must run after the buffer
 * has changed, since they read inserted text and the caret from the view.
 */
#include "text/TextViewAccessible.h"

#include "text/TextBoundaries.h"
#include "text/TextView.h"

#include <limits>

namespace {

// Qt asks with the object's class name and then with those of its base classes, so a subclass of
// TextView is served too. Null leaves the object to other factories. The cast rests on the name
// matching.
QAccessibleInterface* Build(const QString& className, QObject* object) {
    if (className == QLatin1String("TextView") && object && object->isWidgetType())
        return new TextViewAccessible(static_cast<TextView*>(object));
    return nullptr;
}

// Shared by all views; while it is null, events go to QAccessible.
TextViewAnnouncer::Listener listener = nullptr;

// The start of a text, at most `limit` characters of it, never ending in half a surrogate pair.
QString StartOf(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    // With a limit of 3 and two letters followed by a surrogate pair, the third unit is a high
    // surrogate, so only the two letters are kept.
    return text.first(text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit);
}

// As above, reading only as many of the slice's pieces as that takes.
QString StartOf(const TextSlice& slice, qsizetype limit) {
    QString start;
    slice.ForEachPiece([&](PieceView piece) {
        // One unit more than the limit is gathered, so that the final StartOf can tell a cut text
        // from one that just fits and check the cut for a split pair. With a limit of 8192 and
        // pieces of 5000 and 6000, it takes 5000 and then 3193.
        const qsizetype wanted = limit + 1 - start.size();
        if (wanted <= 0)
            return;
        const PieceView part = piece.mid(0, qMin(wanted, piece.size()));
        const qsizetype at = start.size();
        // Grown before data() is taken, because resizing may move the string's storage.
        start.resize(at + part.size());
        part.WidenInto(reinterpret_cast<char16_t*>(start.data()) + at);
    });
    return StartOf(start, limit);
}

// Qt's accessibility counts characters with int: a reader of a text beyond that reaches its
// first 2^31 - 1 characters, and never a negative offset.
int Offset(qsizetype position) {
    // A position of 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a negative number.
    return int(qMin(position, qsizetype(std::numeric_limits<int>::max())));
}

} // namespace

void TextViewAnnouncer::SetListener(Listener newListener) {
    listener = newListener;
}

// Asked before texts are collected for an event, so an edit costs little when nobody listens.
bool TextViewAnnouncer::Listening() {
    return listener || QAccessible::isActive();
}

// A listener takes the place of QAccessible rather than hearing events beside it. The events sent
// from here live on the sender's stack, so a listener must copy what it wants to keep.
void TextViewAnnouncer::Announce(QAccessibleEvent* event) {
    if (listener)
        listener(event);
    else
        QAccessible::updateAccessibility(event);
}

TextViewAccessible::TextViewAccessible(TextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

void TextViewAccessible::Install() {
    // The initialiser of a static local runs once, so later calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(Build);
        return true;
    }();
    Q_UNUSED(installed);
}

TextView* TextViewAccessible::View() const {
    return static_cast<TextView*>(widget());
}

// Each base class sits at its own address inside this object and the result is a void pointer, so
// the cast to the exact interface must happen here; returning plain this would give Qt the wrong
// address.
void* TextViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QAccessible::State TextViewAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

QString TextViewAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return View()->Text();
    return QAccessibleWidget::text(kind);
}

void TextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // The view has at most one selection, with index 0; for another index, or with nothing
    // selected, the range stays 0 to 0.
    if (selectionIndex != 0 || !View()->HasSelection())
        return;
    *startOffset = Offset(View()->SelStart());
    *endOffset = Offset(View()->SelStart() + View()->SelLength());
}

int TextViewAccessible::selectionCount() const {
    return View()->HasSelection() ? 1 : 0;
}

// There is no second selection to add, so the new range replaces the current one.
void TextViewAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TextViewAccessible::removeSelection(int selectionIndex) {
    // Collapses the selection onto the caret, which therefore stays where it is.
    if (selectionIndex == 0)
        View()->SetSelection(View()->Caret(), View()->Caret());
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        View()->SetSelection(startOffset, endOffset);
}

int TextViewAccessible::cursorPosition() const {
    return Offset(View()->Caret());
}

void TextViewAccessible::setCursorPosition(int position) {
    View()->SetSelection(position, position);
}

QString TextViewAccessible::text(int startOffset, int endOffset) const {
    // A reader asking for everything (AT-SPI's GetText to -1) gets the start of a large text:
    // one D-Bus message holds at most 128 MiB, and a larger one drops the editor off the bus.
    const qsizetype length = View()->Buffer().Length();
    const qsizetype from = qBound(qsizetype(0), qsizetype(startOffset), length);
    // The extra unit tells StartOf that more text follows. Asked for 0 to 3,000,000 of a longer
    // text, this reads 1,048,577 units and StartOf returns 1,048,576, or one fewer if that would
    // split a pair. An end before the start gives an empty text.
    const qsizetype to =
        qBound(from, qsizetype(endOffset), qMin(length, from + AnsweredTextLimit + 1));
    return StartOf(View()->Buffer().Text(from, to - from), AnsweredTextLimit);
}

int TextViewAccessible::characterCount() const {
    return Offset(View()->Buffer().Length());
}

// Offsets outside the text are clamped first, so a range always comes back; at the end of the text
// it may be empty.
std::pair<int, int> TextViewAccessible::UnitAt(int offset,
                                               QAccessible::TextBoundaryType boundaryType) const {
    const TextBuffer& buffer = View()->Buffer();
    const qsizetype length = buffer.Length();
    const qsizetype at = qBound(qsizetype(0), qsizetype(offset), length);
    const auto [lineStart, lineEnd] = buffer.LineRange(at);
    switch (boundaryType) {
    case QAccessible::NoBoundary:
        return {0, Offset(qMin(length, qsizetype(AnsweredTextLimit)))};
    case QAccessible::ParagraphBoundary:
        // A paragraph includes its line break: in "ab\ncd", offset 1 gives 0 to 3. The strict
        // comparison leaves room for that break within AnsweredTextLimit; a longer line is
        // answered by its row on the screen instead.
        if (lineEnd - lineStart < AnsweredTextLimit)
            return {Offset(lineStart), Offset(lineEnd < length ? lineEnd + 1 : lineEnd)};
        return RowAt(at);
    case QAccessible::LineBoundary:
        return RowAt(at);
    default:
        break;
    }
    // A line break is a unit of its own, and the end of the text is an empty one: in "ab\ncd",
    // offset 2 gives 2 to 3 and offset 5 gives 5 to 5.
    if (at == lineEnd)
        return {Offset(at), Offset(at < length ? at + 1 : at)};
    const QTextBoundaryFinder::BoundaryType kind =
        boundaryType == QAccessible::CharBoundary   ? QTextBoundaryFinder::Grapheme
        : boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                    : QTextBoundaryFinder::Sentence;
    const auto [start, end] = TextBoundaries::UnitAround(buffer, at, kind);
    return {Offset(start), Offset(end)};
}

// The layout covers one segment, and its rows count from that segment's start. With a segment
// starting at 100 and a row at 40 of length 30, the range is 140 to 170. A segment can end without
// a line break after it, so the character there is checked before it is added.
std::pair<int, int> TextViewAccessible::RowAt(qsizetype position) const {
    TextView* view = View();
    const RowRef row = view->viewRows.RowOf(position);
    const LineLayouts::SegmentLayout& piece = view->viewRows.LayoutOf(row);
    const QTextLine line = piece.Layout.lineAt(row.Row);
    const qsizetype start = piece.Start + line.textStart();
    qsizetype end = start + line.textLength();
    // The last row of a line reads its line break too.
    if (end == piece.Start + piece.Length && end < view->Buffer().Length() &&
        view->Buffer().At(end) == u'\n')
        ++end;
    return {Offset(start), Offset(end)};
}

QString TextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    const auto [start, end] = UnitAt(offset, boundaryType);
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString TextViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    // The previous unit is the one holding the character just before this unit. For paragraphs in
    // "ab\ncd", offset 4 lies in 3 to 5, so offset 2 is looked up and gives 0 to 3. With nothing
    // before, both offsets are -1.
    const int start = UnitAt(offset, boundaryType).first;
    if (start <= 0 || boundaryType == QAccessible::NoBoundary) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TextViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    // A unit's end is exclusive, so it is also the first offset of the next unit. Once it reaches
    // the character count there is no next one.
    const int end = UnitAt(offset, boundaryType).second;
    if (end >= characterCount() || boundaryType == QAccessible::NoBoundary) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

QRect TextViewAccessible::characterRect(int offset) const {
    const QRect local = View()->CharacterRect(offset);
    if (local.isNull())
        return QRect();
    // CharacterRect answers in viewport coordinates, while accessibility wants screen coordinates.
    return QRect(View()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int TextViewAccessible::offsetAtPoint(const QPoint& point) const {
    TextView* view = View();
    const QPoint local = view->viewport()->mapFromGlobal(point);
    if (!view->viewport()->rect().contains(local))
        return -1;
    // Walks down from the first visible row: at y 70 with rows 20 high, three steps. The row is a
    // copy, so the view does not scroll. Running out of rows means the point is below the text.
    RowRef row = view->viewRows.Top();
    for (int rows = local.y() / view->RowHeight(); rows > 0; --rows)
        if (!view->viewRows.Next(row))
            return -1;
    // The character drawn there, not the caret position nearest to it.
    const LineLayouts::SegmentLayout& piece = view->viewRows.LayoutOf(row);
    const QTextLine line = piece.Layout.lineAt(row.Row);
    // Left of the text or past the row's end, xToCursor still names a position, so the character's
    // rectangle must confirm the hit.
    const qsizetype found =
        piece.Start + line.xToCursor(local.x() - view->TextLeft(), QTextLine::CursorOnCharacter);
    if (view->CharacterRect(found).contains(local))
        return Offset(found);
    // On the edge between runs of both directions it may name a neighbour.
    const int rowEnd = line.textStart() + line.textLength();
    // Steps by cursor positions, so characters made of several units are tested once, at their
    // start.
    for (int at = line.textStart(); at < rowEnd; at = piece.Layout.nextCursorPosition(at))
        if (view->CharacterRect(piece.Start + at).contains(local))
            return Offset(piece.Start + at);
    return -1;
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The range becomes the view's selection, replacing the one before.
    View()->SetSelection(startIndex, endIndex);
}

QString TextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    // No attributes are reported, so the range is empty at the offset.
    return QString();
}

void TextViewAccessible::deleteText(int startOffset, int endOffset) {
    // Replace takes a length, not an end: 3 to 8 becomes position 3, length 5.
    View()->Replace(startOffset, endOffset - startOffset, QStringView());
}

void TextViewAccessible::insertText(int offset, const QString& text) {
    View()->Replace(offset, 0, text);
}

void TextViewAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    View()->Replace(startOffset, endOffset - startOffset, text);
}

QVariant TextViewAccessible::currentValue() const {
    return View()->Text();
}

void TextViewAccessible::setCurrentValue(const QVariant& value) {
    View()->SetText(value.toString());
}

// The view's side: telling an active screen reader of edits and caret moves.

void TextView::NotifyAccessible(const BufferEdit& change) {
    if (!TextViewAnnouncer::Listening())
        return;
    const qsizetype limit = TextViewAccessible::AnnouncedTextLimit;
    // Texts carries both strings. Otherwise the inserted text is read from the buffer, which must
    // already hold the edit, and the removed text comes from Each or else from Slices, which must
    // then be set.
    if (change.Texts)
        NotifyAccessible(change.Position, StartOf(change.Texts->Removed, limit),
                         StartOf(change.Texts->Inserted, limit));
    else if (change.Each)
        NotifyAccessible(
            change.Position, StartOf(RemovedText(Buffer(), *change.Each, limit + 1), limit),
            StartOf(Buffer().Text(change.Position, qMin(change.Inserted, limit + 1)), limit));
    else
        NotifyAccessible(
            change.Position, StartOf(change.Slices->Removed, limit),
            StartOf(Buffer().Text(change.Position, qMin(change.Inserted, limit + 1)), limit));
}

void TextView::NotifyAccessible(qsizetype at, const QString& removedText,
                                const QString& insertedText) {
    if (!TextViewAnnouncer::Listening())
        return;
    // A large change is told by where it is and how its texts begin; the reader asks for more.
    // Qt's bridge puts an event's whole text into one D-Bus message, which must stay small.
    const int position = Offset(at);
    const QString removed = StartOf(removedText, TextViewAccessible::AnnouncedTextLimit);
    const QString inserted = StartOf(insertedText, TextViewAccessible::AnnouncedTextLimit);
    // Replacing is told as one update event, not as a removal and an insertion. If both texts are
    // empty, only the caret is told.
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(this, position, removed, inserted);
        TextViewAnnouncer::Announce(&event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, position, removed);
        TextViewAnnouncer::Announce(&event);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(this, position, inserted);
        TextViewAnnouncer::Announce(&event);
    }
    // Comes last, so the reader knows the new text before it gets offsets into it.
    NotifyAccessibleCaret();
}

QString TextView::AnnouncedStart() const {
    const qsizetype limit = TextViewAccessible::AnnouncedTextLimit;
    return StartOf(Buffer().Text(0, qMin(Buffer().Length(), limit + 1)), limit);
}

void TextView::NotifyAccessibleCaret() {
    // A selection made, changed or cleared is told; a caret moving without one is not.
    const std::pair<qsizetype, qsizetype> selection =
        HasSelection() ? std::pair(SelStart(), SelStart() + SelLength())
                       : std::pair<qsizetype, qsizetype>(-1, -1);
    const bool selectionChanged = selection != announcedSelection;
    // Recorded even when nobody listens, so a reader arriving later is not told of an old
    // selection as if it were new.
    announcedSelection = selection;
    if (!TextViewAnnouncer::Listening())
        return;
    if (selectionChanged) {
        // A cleared selection is told as an empty range at the caret.
        const auto [from, to] = HasSelection() ? selection : std::pair(Caret(), Caret());
        QAccessibleTextSelectionEvent event(this, Offset(from), Offset(to));
        TextViewAnnouncer::Announce(&event);
    }
    // Sent on each call, whether or not the selection changed.
    QAccessibleTextCursorEvent cursor(this, Offset(Caret()));
    TextViewAnnouncer::Announce(&cursor);
}
