#include "text/TextView.h"

#include "platform/EditorFont.h"
#include "text/TextViewAccessible.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QMetaMethod>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>

#include <algorithm>

namespace {
// The blank kept between the text and the viewport's left and right edges.
constexpr qreal SideMargin = 4;

// The left and right edges of the character at `local` (of its whole cluster), as drawn. Caret
// positions do not give them: where a run of the other direction begins, the caret stands at
// the end of the run before it. A line break, or the end of the text, is a sliver after the row
// as it reads.
std::pair<qreal, qreal> CharacterEdges(const QTextLayout& layout, const QTextLine& line, int local,
                                       int length) {
    if (local >= length) {
        const qreal end = line.cursorToX(local);
        const QRectF ink = line.naturalTextRect();
        if (layout.textOption().textDirection() == Qt::RightToLeft)
            return {qMin(end, ink.left()) - 1, qMin(end, ink.left())};
        return {qMax(end, ink.right()), qMax(end, ink.right()) + 1};
    }
    const int start =
        layout.isValidCursorPosition(local) ? local : layout.previousCursorPosition(local);
    const int end = layout.nextCursorPosition(start);
    QRectF drawn;
    for (const QGlyphRun& run : line.glyphRuns(start, end - start))
        drawn |= run.boundingRect();
    if (drawn.width() > 0)
        return {drawn.left(), drawn.right()};
    // A tab draws no glyph: it reaches to the next caret position.
    const qreal x1 = line.cursorToX(start);
    const qreal x2 = line.cursorToX(end);
    return {qMin(x1, x2), qMax(x1, x2)};
}
} // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent), widgetColors(*this) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression, false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // Every paint fills what it repaints: nothing under the viewport is painted first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    TextViewAccessible::Install();
    session.Changed = [this](const BufferEdit& change) { ApplyChange(change); };
    Relayout();
}

TextView::~TextView() = default;

void TextView::SetText(QString text) {
    const QString removed = TextViewAnnouncer::Listening() ? AnnouncedStart() : QString();
    session.SetText(std::move(text));
    TextReplaced(removed);
}

void TextView::SetBuffer(TextBuffer text) {
    const QString removed = TextViewAnnouncer::Listening() ? AnnouncedStart() : QString();
    session.SetBuffer(std::move(text));
    TextReplaced(removed);
}

void TextView::TextReplaced(const QString& removed) {
    layouts.Clear();
    layouts.SetPreedit(Buffer(), 0, QString(), {});
    preeditCaretHidden = false;
    viewRows.Reset();
    preferredX = -1;
    NotifyAccessible(0, removed, TextViewAnnouncer::Listening() ? AnnouncedStart() : QString());
    StartRefiningEstimate();
    SyncScrollBar();
    FindRowsLater();
    viewport()->update();
    RestartBlink();
    TellInputMethod();
    Q_EMIT SelectionChanged();
    Q_EMIT Change();
}

void TextView::SetSelection(qsizetype newAnchor, qsizetype newCaret) {
    SelectionSet(session.SetSelection(newAnchor, newCaret));
}

void TextView::SelectionSet(bool changed) {
    preferredX = -1;
    AfterCaretMoved(changed);
}

void TextView::ReplaceSelection(QStringView text, EditKind kind) {
    session.ReplaceSelection(text, kind);
    EnsureCaretVisible();
}

void TextView::Replace(qsizetype position, qsizetype length, QStringView text, EditKind kind) {
    session.Replace(position, length, text, kind);
}

void TextView::EditBuffer(const std::function<std::optional<SliceChange>(TextBuffer&)>& edit) {
    session.EditBuffer(edit);
}

void TextView::EditBuffer(
    const std::function<std::optional<ReplaceEachChange>(TextBuffer&)>& edit) {
    session.EditBuffer(edit);
}

void TextView::ApplyChange(const BufferEdit& change) {
    // The buffer already holds the change, and the selection has moved with it.
    const qsizetype first = change.FirstLine;
    const bool withinLine = change.RemovedLines == 0 && change.InsertedLines == 0;
    // Before the change, from what is held: laying out now would read the new text.
    const qsizetype shownFrom = viewRows.ShownFrom(change);
    // A line's first segment starts it, and the change does not move its start.
    const LineLayouts::SegmentLayout* held = layouts.Find(first, 0);
    const qsizetype lineStart = held ? held->Start : Buffer().LineStart(first);
    const ShownRows before = RowsBefore(change, first, lineStart, shownFrom, withinLine);
    layouts.Edited(Buffer(), first, change.Position - lineStart, change.RemovedLines,
                   change.InsertedLines, change.Removed, change.Inserted);
    viewRows.Edited(change, shownFrom);
    preferredX = -1;
    NotifyAccessible(change);
    viewRows.KeepEndInView(VisibleRows());
    SyncScrollBar();
    FindRowsLater();
    RepaintChanged(change, first, before);
    RestartBlink();
    TellInputMethod();
    EmitTextChanged(change);
    Q_EMIT SelectionChanged();
    Q_EMIT Change();
}

void TextView::EmitTextChanged(const BufferEdit& change) {
    // Each form is made only for a receiver: copying a large change's texts is what its
    // signal's receivers pay, never an edit that no one watches.
    if (change.Each) {
        Q_EMIT ReplacedEach(*change.Each);
        if (isSignalConnected(QMetaMethod::fromSignal(&TextView::TextChanged)))
            Q_EMIT TextChanged(TextChange{change.Position, RemovedText(Buffer(), *change.Each),
                                          Buffer().Text(change.Position, change.Inserted)});
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TextView::SliceChanged))) {
        // A receiver may keep the slices: the inserted one is shared from the buffer's pieces
        // where its nodes went into the buffer, as they must not be shared while it edits them.
        if (change.InsertedInBuffer())
            Q_EMIT SliceChanged(SliceChange{change.Position, change.Slices->Removed,
                                            Buffer().Slice(change.Position, change.Inserted)});
        else if (change.Slices)
            Q_EMIT SliceChanged(*change.Slices);
        else
            Q_EMIT SliceChanged(SliceChange{change.Position, TextSlice(change.Texts->Removed),
                                            TextSlice(change.Texts->Inserted)});
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TextView::TextChanged))) {
        if (change.Texts)
            Q_EMIT TextChanged(*change.Texts);
        else
            Q_EMIT TextChanged(TextChange{change.Position, change.Slices->Removed.Text(),
                                          Buffer().Text(change.Position, change.Inserted)});
    }
}

namespace {
// A text whose characters all come before the first right-to-left script, with no tab and
// nothing being composed in it: it reads left to right, a change reaches no glyph before its own
// word, and a row after it that holds what it held is drawn as it was (a tab's width is not).
bool IsPlainLeftToRight(const QTextLayout& layout) {
    if (layout.preeditAreaPosition() >= 0 || layout.textOption().textDirection() == Qt::RightToLeft)
        return false;
    const QString& text = layout.text();
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x0590 && c != u'\t'; });
}
} // namespace

void TextView::NoteChangedWord(ShownRows& shown, const LineLayouts::SegmentLayout& line,
                               int column) {
    // The word starts within the column's row.
    const QTextLine row = line.Layout.lineForTextPosition(column);
    if (!row.isValid())
        return;
    const QString& text = line.Layout.text();
    int start = column;
    while (start > row.textStart() && !text[start - 1].isSpace())
        --start;
    for (int i = 0; i < line.Rows; ++i)
        shown.RowStarts.append(line.Layout.lineAt(i).textStart());
    shown.WordStart = start;
    shown.WordRow = row.lineNumber();
    shown.WordX = row.cursorToX(start);
    const int kept = line.Layout.previousCursorPosition(column);
    if (kept > start) {
        shown.Kept = kept;
        shown.KeptX = row.cursorToX(kept);
        shown.KeptGlyphs = row.glyphRuns(start, kept - start);
    }
}

TextView::ShownRows TextView::RowsBefore(const BufferEdit& change, qsizetype first,
                                         qsizetype lineStart, qsizetype shownFrom,
                                         bool withinLine) {
    // The selection as it was: the rows showed that one.
    const qsizetype caret = change.Before.Caret;
    ShownRows shown;
    shown.Top = viewRows.Top();
    shown.InPlace = change.Before.Anchor == caret && change.Position >= shownFrom;
    if (!shown.InPlace || !withinLine)
        return shown;
    // A line laid out whole is held as the text was.
    const LineLayouts::SegmentLayout* line = layouts.Find(first, 0);
    const qsizetype oldLength = line ? line->Length : -1;
    if (line && line->Whole && caret >= lineStart && caret <= lineStart + oldLength) {
        shown.LineRows = line->Rows;
        shown.LineLength = int(oldLength);
        if (IsPlainLeftToRight(line->Layout))
            NoteChangedWord(shown, *line, int(change.Position - lineStart));
    }
    // In a line of many segments, only while the caret stands at the change does it stay
    // within the rows the change moves.
    if (caret >= change.Position && caret <= change.Position + change.Removed)
        shown.Segment = RowsAround(first, change.Position, change.Removed);
    return shown;
}

void TextView::RepaintChanged(const BufferEdit& change, qsizetype first, const ShownRows& before) {
    if (!before.InPlace || viewRows.Top() != before.Top || Anchor() != Caret())
        viewport()->update();
    else if (before.LineRows > 0 &&
             before.LineLength + change.Inserted - change.Removed <= LineLayouts::SegmentLength &&
             viewRows.LayoutOf(RowRef{first, 0, 0}).Rows == before.LineRows) {
        if (!RepaintChangedRows(change, before))
            RepaintLine(first, before.LineRows);
    } else if (!before.Segment || !RepaintMovedRows(*before.Segment, change))
        RepaintFrom(change.Position);
}

void TextView::Undo() {
    if (CanUndo())
        SelectionSet(session.Undo());
}

void TextView::Redo() {
    if (CanRedo())
        SelectionSet(session.Redo());
}

void TextView::DeleteSelection() {
    if (HasSelection())
        ReplaceSelection(QStringView(), EditKind::Command);
}

void TextView::SelectAll() {
    SetSelection(0, Buffer().Length());
}

// Repainting and places -------------------------------------------------------------------

void TextView::RepaintLine(qsizetype line, int rows) {
    int y = -viewRows.Top().Row;
    if (viewRows.Top().Line != line) {
        y = viewRows.FromTop(RowRef{line, 0, 0}, VisibleRows() + 1);
        if (y < 0)
            return; // out of view
    }
    viewport()->update(0, y * RowHeight(), viewport()->width(), rows * RowHeight());
}

bool TextView::RepaintChangedRows(const BufferEdit& change, const ShownRows& before) {
    const LineLayouts::SegmentLayout& piece = viewRows.LayoutOf(RowRef{change.FirstLine, 0, 0});
    if (before.WordStart < 0 || !piece.Whole || !IsPlainLeftToRight(piece.Layout))
        return false;
    // A row before the change, or after it, that holds what it held is as it was; each keeps a
    // character of the text beside the change on either side, which its shaping may look at.
    const int column = int(change.Position - piece.Start);
    const int changeEnd = column + int(change.Removed);
    const int shift = int(change.Inserted - change.Removed);
    const int rows = piece.Rows;
    int firstChanged = -1;
    int lastChanged = -1;
    for (int row = 0; row < rows; ++row) {
        const int oldStart = before.RowStarts[row];
        const int oldEnd = row + 1 < rows ? before.RowStarts[row + 1] : before.LineLength;
        const int start = piece.Layout.lineAt(row).textStart();
        const int end =
            row + 1 < rows ? piece.Layout.lineAt(row + 1).textStart() : int(piece.Length);
        const bool same =
            (oldEnd < column && start == oldStart && end == oldEnd) ||
            (oldStart > changeEnd && start == oldStart + shift && end == oldEnd + shift);
        if (!same) {
            if (firstChanged < 0)
                firstChanged = row;
            lastChanged = row;
        }
    }
    if (firstChanged < 0)
        return false;
    const RowRef top = viewRows.Top();
    int y = firstChanged - top.Row;
    if (top.Line != change.FirstLine) {
        const int above = viewRows.FromTop(RowRef{change.FirstLine, 0, 0}, VisibleRows() + 1);
        if (above < 0)
            return true; // out of view
        y = above + firstChanged;
    }
    // In the row the changed word starts in, what is left of the word stays as it was.
    int left = 0;
    const QTextLine row = piece.Layout.lineForTextPosition(before.WordStart);
    if (firstChanged == before.WordRow && row.isValid() && row.lineNumber() == firstChanged) {
        qreal x = qMin(before.WordX, row.cursorToX(before.WordStart));
        // Typing on in a word mostly leaves the glyphs before the change as they were.
        if (before.Kept > before.WordStart &&
            piece.Layout.previousCursorPosition(column) == before.Kept &&
            row.glyphRuns(before.WordStart, before.Kept - before.WordStart) == before.KeptGlyphs)
            x = qMin(before.KeptX, row.cursorToX(before.Kept));
        // A glyph of the word may reach left of its place, and the caret stands across it.
        left = qMax(0, qFloor(TextLeft() + x) - inkLeft - 2);
    }
    const int height = RowHeight();
    viewport()->update(left, y * height, viewport()->width() - left, height);
    if (lastChanged > firstChanged)
        viewport()->update(0, (y + 1) * height, viewport()->width(),
                           (lastChanged - firstChanged) * height);
    return true;
}

std::optional<TextView::SegmentRows> TextView::RowsAround(qsizetype line, qsizetype position,
                                                          qsizetype removed) const {
    const LineLayouts::SegmentLayout* piece = layouts.FindHolding(line, position);
    if (!piece || piece->Whole || position + removed > piece->Start + piece->Length)
        return std::nullopt;
    SegmentRows rows{piece->Start, piece->Start + piece->Length, {}};
    for (int row = 0; row < piece->Rows; ++row)
        rows.Starts.append(piece->Start + piece->Layout.lineAt(row).textStart());
    return rows;
}

bool TextView::RepaintMovedRows(const SegmentRows& before, const BufferEdit& change) {
    const qsizetype shift = change.Inserted - change.Removed;
    const RowRef at = viewRows.RowOf(change.Position);
    const LineLayouts::SegmentLayout& piece = viewRows.LayoutOf(at);
    // A tab's width may change in a row that holds what it held.
    if (piece.Start != before.Start || piece.Start + piece.Length != before.End + shift ||
        piece.Rows != before.Starts.size() || piece.Layout.text().contains(u'\t'))
        return false;
    // From the first row after the change that starts where it did, the rows are as they were:
    // wrapping from there on sees the same text.
    const qsizetype changeEnd = change.Position + change.Inserted;
    int same = at.Row + 1;
    for (; same < piece.Rows; ++same) {
        const qsizetype start = piece.Start + piece.Layout.lineAt(same).textStart();
        if (start >= changeEnd && start == before.Starts[same] + shift)
            break;
    }
    const int rows = viewRows.FromTop(at, VisibleRows() + 1);
    const int shown = (viewport()->height() + RowHeight() - 1) / RowHeight();
    // The segments below may have moved their bounds: they must be out of view.
    if (rows < 0 || rows + piece.Rows - 1 - at.Row < shown - 1)
        return false;
    const int from = qMax(0, rows - 1);
    viewport()->update(0, from * RowHeight(), viewport()->width(),
                       (rows + same - at.Row - from) * RowHeight());
    return true;
}

void TextView::RepaintFrom(qsizetype position) {
    // A shorter row may let the row before it take a word back.
    const int rows = viewRows.FromTop(viewRows.RowOf(position), VisibleRows() + 1);
    if (rows < 0)
        return; // below the view
    const int y = qMax(0, rows - 1) * RowHeight();
    viewport()->update(0, y, viewport()->width(), viewport()->height() - y);
}

int TextView::VisibleRows() const {
    return qMax(1, viewport()->height() / RowHeight());
}

qreal TextView::TextLeft() const {
    return SideMargin;
}

void TextView::Relayout() {
    const qsizetype shownFrom = viewRows.HeldTopPosition();
    viewRows.ForgetEstimate();
    const QFontMetrics metrics(font());
    layouts.Configure(font(), viewport()->width() - 2 * SideMargin, metrics.lineSpacing());
    // How far the font's own capitals with marks and letters with descenders reach out of it.
    const QRectF ink = QFontMetricsF(font()).tightBoundingRect(
        QString::fromUtf16(u"\u00c2\u00ca\u00ce\u00d4\u00db\u00c5\u00c9\u00c7gjpqy|"));
    inkAbove = qMax(0, qCeil(-ink.top()) - metrics.ascent());
    inkBelow = qMax(0, qCeil(ink.bottom()) - (metrics.lineSpacing() - metrics.ascent()));
    inkLeft = qMax(0, qCeil(-QFontMetricsF(font()).minLeftBearing()));
    // The text at the top stays there, in whatever row it now wraps into.
    viewRows.SetTop(viewRows.RowOf(shownFrom));
    viewRows.KeepEndInView(VisibleRows());
    StartRefiningEstimate();
    SyncScrollBar();
    FindRowsLater();
    viewport()->update();
    TellInputMethod();
}

qsizetype TextView::PositionInRow(const RowRef& row, qreal x) {
    const LineLayouts::SegmentLayout& piece = viewRows.LayoutOf(row);
    const QTextLine line = piece.Layout.lineAt(row.Row);
    int local = line.xToCursor(x - TextLeft());
    // The end of a wrapped row is the start of the next one: stay on this row.
    if (ViewRows::Wraps(piece, row.Row) && local >= line.textStart() + line.textLength())
        local = piece.Layout.previousCursorPosition(line.textStart() + line.textLength());
    return piece.Start + qBound(qsizetype(0), qsizetype(local), piece.Length);
}

qsizetype TextView::PositionAt(QPointF point) {
    RowRef row = viewRows.Top();
    const int rows = int(point.y()) / RowHeight();
    for (int i = 0; i < rows; ++i)
        if (!viewRows.Next(row))
            return Buffer().Length();
    return PositionInRow(row, point.x());
}

qreal TextView::CaretX() {
    return CaretPlace(Caret()).second;
}

std::pair<RowRef, qreal> TextView::CaretPlace(qsizetype position) {
    RowRef row = viewRows.RowOf(position);
    const LineLayouts::SegmentLayout& piece = viewRows.LayoutOf(row);
    const int inPreedit = PreeditCaret(position);
    const int local = int(position - piece.Start) + inPreedit;
    // A long preedit may wrap, taking the caret to a row of its own.
    if (const QTextLine line = piece.Layout.lineForTextPosition(local);
        inPreedit > 0 && line.isValid())
        row.Row = line.lineNumber();
    return {row, TextLeft() + piece.Layout.lineAt(row.Row).cursorToX(local)};
}

QRect TextView::CaretRect() {
    return CaretRectAt(Caret());
}

QRect TextView::CaretRectAt(qsizetype position) {
    const auto [row, x] = CaretPlace(position);
    const int rows = viewRows.FromTop(row, VisibleRows() + 1);
    if (rows < 0)
        return QRect();
    const int width = qMax(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    return QRect(int(x) - 1, rows * RowHeight(), width + 2, RowHeight());
}

QRect TextView::CharacterRect(qsizetype position) {
    const RowRef row = viewRows.RowOf(position);
    const int rows = viewRows.FromTop(row, VisibleRows() + 1);
    if (rows < 0)
        return QRect();
    const LineLayouts::SegmentLayout& piece = viewRows.LayoutOf(row);
    const QTextLine line = piece.Layout.lineAt(row.Row);
    const int local = int(position - piece.Start);
    const auto [x1, x2] = CharacterEdges(piece.Layout, line, local, int(piece.Length));
    // Both edges rounded down, so that neighbours meet without overlapping.
    const int left = qFloor(TextLeft() + x1);
    return QRect(left, rows * RowHeight(), qMax(1, qFloor(TextLeft() + x2) - left), RowHeight());
}

void TextView::EnsureCaretVisible() {
    if (viewRows.BringIntoView(viewRows.RowOf(Caret()), VisibleRows())) {
        SyncScrollBar();
        viewport()->update();
        TellInputMethod();
    }
}

// Scrolling -------------------------------------------------------------------------------

void TextView::SyncScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const int visible = VisibleRows();
    const ViewRows::ScrollRange range = viewRows.Estimate(visible, bar->isSliderDown());
    syncingBar = true;
    bar->setRange(0, range.Maximum);
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    bar->setValue(range.Value);
    barValue = bar->value();
    syncingBar = false;
}

void TextView::FindRowsLater() {
    constexpr int Rest = 500;
    if (viewRows.RowsFound(Caret()))
        rowsTimer.stop();
    else
        rowsTimer.start(Rest, this);
}

void TextView::FindRows() {
    if (viewRows.FindSomeRows(Caret()))
        rowsTimer.start(0, this);
    else
        rowsTimer.stop();
}

void TextView::StartRefiningEstimate() {
    if (viewRows.StartSampling())
        estimateTimer.start(0, this);
    else
        estimateTimer.stop();
}

void TextView::RefineEstimate() {
    if (!viewRows.SampleSome())
        estimateTimer.stop();
    SyncScrollBar();
}

void TextView::scrollContentsBy(int, int) {
    if (syncingBar)
        return;
    const int value = verticalScrollBar()->value();
    const int delta = value - barValue;
    // Steps count rows; a jump to either end goes there whatever the estimate says.
    if (qAbs(delta) <= 2 * VisibleRows())
        viewRows.Scroll(delta, VisibleRows());
    else if (value == 0)
        viewRows.SetTop(RowRef());
    else if (value == verticalScrollBar()->maximum())
        viewRows.SetTop(viewRows.RowOf(Buffer().Length()));
    else
        viewRows.JumpTo(value);
    viewRows.KeepEndInView(VisibleRows());
    SyncScrollBar();
    FindRowsLater();
    viewport()->update();
    TellInputMethod();
}

void TextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Relayout();
    else if (event->type() == QEvent::PaletteChange)
        viewport()->update(); // the text is painted in the view's own colours
}

// Painting --------------------------------------------------------------------------------

void TextView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colors = palette();
    painter.fillRect(event->rect(), colors.color(QPalette::Base));
    painter.setPen(colors.color(QPalette::Text));
    const qsizetype selectionStart = SelStart();
    const qsizetype selectionEnd = SelStart() + SelLength();
    QTextCharFormat selected;
    selected.setBackground(colors.brush(QPalette::Highlight));
    selected.setForeground(colors.brush(QPalette::HighlightedText));
    const bool showCaret = caretShown && hasFocus() && dropPosition < 0 && !preeditCaretHidden;
    const int height = viewport()->height();
    const QRectF clip = event->rect();

    // The pieces in view, from the row each shows first.
    struct Shown {
        const LineLayouts::SegmentLayout* Piece;
        QPointF Origin;
        int From;
        QList<QTextLayout::FormatRange> Selections;
    };
    QList<Shown> shown;
    RowRef row = viewRows.Top();
    RowRef last = row;
    int y = 0;
    int bottom = height;
    bool lastKnown = false;
    // Where the rows on screen are known, those that cannot reach the region are passed over.
    const int rowsShown = (height + RowHeight() - 1) / RowHeight();
    if (const std::vector<RowRef>* onScreen = viewRows.RowsFromTop(rowsShown)) {
        const int rows = qMin(rowsShown, int(onScreen->size()));
        const int skipped = qBound(0, qFloor((clip.top() - inkBelow) / RowHeight()), rows - 1);
        row = (*onScreen)[skipped];
        y = skipped * RowHeight();
        bottom = qMin(height, qCeil(clip.bottom()) + 1 + inkAbove);
        last = (*onScreen)[rows - 1];
        lastKnown = true;
    }
    for (bool more = true; more && y < bottom;) {
        const LineLayouts::SegmentLayout& piece = viewRows.LayoutOf(row);
        Shown next{&piece, QPointF(TextLeft(), y - row.Row * RowHeight()), row.Row, {}};
        const qsizetype from = qMax(selectionStart, piece.Start);
        const qsizetype to = qMin(selectionEnd, piece.Start + piece.Length);
        if (from < to)
            next.Selections.append({int(from - piece.Start), int(to - from), selected});
        shown.append(next);
        y += (piece.Rows - row.Row) * RowHeight();
        if (!lastKnown) {
            last = row;
            last.Row = piece.Rows - 1;
        }
        row.Row = piece.Rows - 1;
        more = viewRows.Next(row);
    }
    // Backgrounds first, each within its row, and then the text over them, so that no
    // highlight covers a glyph of the row beside it.
    const auto inClip = [&](const Shown& piece) {
        const qreal rowsTop = piece.Origin.y() + piece.From * RowHeight();
        const qreal rowsBottom = piece.Origin.y() + piece.Piece->Rows * RowHeight();
        return rowsBottom + inkBelow > clip.top() && rowsTop - inkAbove < clip.bottom() + 1;
    };
    for (const Shown& piece : shown) {
        if (piece.Selections.isEmpty() || !inClip(piece))
            continue;
        for (int shownRow = piece.From; shownRow < piece.Piece->Rows; ++shownRow)
            DrawSelectedRow(painter, *piece.Piece, shownRow, piece.Origin, piece.Selections, clip);
        painter.setClipping(false);
    }
    for (const Shown& piece : shown)
        DrawSelectedLineBreak(painter, *piece.Piece, piece.Origin);
    for (const Shown& piece : shown)
        if (inClip(piece))
            for (int shownRow = piece.From; shownRow < piece.Piece->Rows; ++shownRow)
                DrawRowText(painter, *piece.Piece, shownRow, piece.Origin, piece.Selections, clip);
    painter.setClipping(false);
    for (const Shown& piece : shown) {
        const qsizetype end = piece.Piece->Start + piece.Piece->Length;
        for (const qsizetype position : {showCaret ? Caret() : -1, dropPosition})
            if (position >= piece.Piece->Start && position <= end)
                DrawCaret(painter, *piece.Piece, piece.Origin, position);
    }
    layouts.Trim(viewRows.Top(), last);
}

QRectF TextView::RowBox(QPointF origin, int row) const {
    return QRectF(0, origin.y() + row * RowHeight(), viewport()->width(), RowHeight());
}

QList<QTextLayout::FormatRange>
TextView::SelectionsInRow(const QTextLine& line,
                          const QList<QTextLayout::FormatRange>& selections) {
    // Cut to the row: otherwise the highlight of a row beside it, as tall as its fonts, would
    // show in this row's box.
    QList<QTextLayout::FormatRange> inRow;
    const int rowStart = line.textStart();
    const int rowEnd = rowStart + line.textLength();
    for (const QTextLayout::FormatRange& range : selections) {
        const int from = qMax(range.start, rowStart);
        const int to = qMin(range.start + range.length, rowEnd);
        if (from < to)
            inRow.append({from, to - from, range.format});
    }
    return inRow;
}

void TextView::DrawSelectedRow(QPainter& painter, const LineLayouts::SegmentLayout& piece, int row,
                               QPointF origin, const QList<QTextLayout::FormatRange>& selections,
                               const QRectF& clip) {
    const QRectF box = RowBox(origin, row);
    if (selections.isEmpty() || !clip.intersects(box))
        return;
    const QList<QTextLayout::FormatRange> inRow =
        SelectionsInRow(piece.Layout.lineAt(row), selections);
    if (inRow.isEmpty())
        return;
    painter.setClipRect(box.toAlignedRect());
    piece.Layout.draw(&painter, origin, inRow, box & clip);
}

void TextView::DrawRowText(QPainter& painter, const LineLayouts::SegmentLayout& piece, int row,
                           QPointF origin, const QList<QTextLayout::FormatRange>& selections,
                           const QRectF& clip) {
    // A glyph reaches out of its row as far as the font's own glyphs do, and no further: text
    // in a taller font that fills in for the font never runs into the rows beside it.
    const QRectF box = RowBox(origin, row);
    const QRectF reach = box.adjusted(0, -inkAbove, 0, inkBelow);
    if (!clip.intersects(reach))
        return;
    const QTextLine line = piece.Layout.lineAt(row);
    if (selections.isEmpty() || SelectionsInRow(line, selections).isEmpty()) {
        painter.setClipRect(reach.toAlignedRect());
    } else {
        // The selected row drew what is inside its box; what reaches out is in plain colours.
        if (reach == box)
            return;
        painter.setClipRegion(QRegion(reach.toAlignedRect()) - QRegion(box.toAlignedRect()));
    }
    line.draw(&painter, origin);
}

void TextView::DrawSelectedLineBreak(QPainter& painter, const LineLayouts::SegmentLayout& piece,
                                     QPointF origin) {
    // A selected line break shows as a blank's width of highlight after its line.
    const qsizetype lineEnd = piece.Start + piece.Length;
    if (SelStart() > lineEnd || SelStart() + SelLength() <= lineEnd ||
        lineEnd >= Buffer().Length() || Buffer().At(lineEnd) != u'\n')
        return;
    const QTextLine lastRow = piece.Layout.lineAt(piece.Rows - 1);
    const qreal blank = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
    const bool rightToLeft = piece.Layout.textOption().textDirection() == Qt::RightToLeft;
    // After the row as it reads: the logical end may stand inside a run of the other
    // direction (a Latin word ending a Hebrew line), so the row's own edge bounds it.
    const QRectF ink = lastRow.naturalTextRect();
    const qreal end = lastRow.cursorToX(int(piece.Length));
    const qreal x = origin.x() + (rightToLeft ? qMin(end, ink.left()) : qMax(end, ink.right()));
    painter.fillRect(QRectF(rightToLeft ? x - blank : x,
                            origin.y() + (piece.Rows - 1) * RowHeight(), blank, RowHeight()),
                     palette().brush(QPalette::Highlight));
}

void TextView::DrawCaret(QPainter& painter, const LineLayouts::SegmentLayout& piece, QPointF origin,
                         qsizetype position) {
    if (position == piece.Start + piece.Length && position < Buffer().Length() &&
        Buffer().At(position) != u'\n')
        return; // the next segment shows it
    const int local = int(position - piece.Start) + PreeditCaret(position);
    // Within its row, as the rectangle the blinking repaints.
    const QTextLine row = piece.Layout.lineForTextPosition(local);
    painter.setClipRect(RowBox(origin, row.isValid() ? row.lineNumber() : 0).toAlignedRect());
    piece.Layout.drawCursor(&painter, origin, local,
                            style()->pixelMetric(QStyle::PM_TextCursorWidth));
    painter.setClipping(false);
}

// Blinking --------------------------------------------------------------------------------

void TextView::RestartBlink() {
    caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    blinkingFor.start();
    if (hasFocus() && flash > 0 && blinkTimeout > 0)
        blinkTimer.start(flash / 2, this);
    else
        blinkTimer.stop();
    viewport()->update(CaretRect());
}

void TextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blinkTimer.stop();
    viewport()->update();
}

void TextView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blinkTimer.timerId()) {
        // Only the caret's rectangle is painted again; no row is laid out anew.
        caretShown = !caretShown;
        if (blinkingFor.hasExpired(blinkTimeout)) {
            caretShown = true;
            blinkTimer.stop();
        }
        viewport()->update(CaretRect());
    } else if (event->timerId() == estimateTimer.timerId()) {
        RefineEstimate();
    } else if (event->timerId() == rowsTimer.timerId()) {
        FindRows();
    } else if (event->timerId() == scrollTimer.timerId()) {
        const qreal y = lastMousePoint.y();
        const int rows =
            y < 0 ? -1 - int(-y) / RowHeight() : 1 + int(y - viewport()->height()) / RowHeight();
        viewRows.Scroll(rows, VisibleRows());
        SyncScrollBar();
        ExtendSelectionTo(lastMousePoint);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// Colours and font ------------------------------------------------------------------------

QString TextView::FontName() const {
    return font().families().value(0, font().family());
}

float TextView::FontSize() const {
    return float(font().pointSizeF());
}

void TextView::SetFontName(const QString& face) {
    setFont(EditorFont(face, FontSize()));
}

void TextView::SetFontSize(float points) {
    QFont sized = font();
    sized.setPointSizeF(points);
    setFont(sized);
}
