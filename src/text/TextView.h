#pragma once

#include "platform/WidgetColors.h"
#include "text/EditSession.h"
#include "text/LineLayouts.h"
#include "text/ViewRows.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QKeySequence>
#include <QList>
#include <QMimeData>
#include <QPointer>

#include <functional>
#include <optional>

class QMenu;
class QPainter;

// Whether a drag or a drop carries text the view takes: files dropped on it are the window's.
bool IsDroppableText(const QMimeData* data);

// The editor's text area: an edit session (the buffer, its undo history and the selection) and
// a view that lays out only the rows it shows. Positions are UTF-16 offsets into the text, a line
// break is one '\n'. It keeps its colours as colour values, so a reference to a desktop colour
// follows the palette; it keeps the face name it was given even when that face is missing; and it
// leaves the window's shortcut keys to the window's commands.
class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    const TextBuffer& Buffer() const { return session.Buffer(); }
    QString Text() const { return Buffer().Text(); }
    // Replaces the whole text; the undo history starts again and the caret goes to the start.
    void SetText(QString text);
    // SetText with a buffer built elsewhere, taken over without flattening it.
    void SetBuffer(TextBuffer text);
    bool IsEmpty() const { return Buffer().IsEmpty(); }

    qsizetype Anchor() const { return session.Anchor(); }
    qsizetype Caret() const { return session.Caret(); }
    qsizetype SelStart() const { return session.SelStart(); }
    qsizetype SelLength() const { return session.SelLength(); }
    bool HasSelection() const { return session.HasSelection(); }
    QString SelText() const { return session.SelText(); }
    // Both ends are kept inside the text; the caret is scrolled into view.
    void SetSelection(qsizetype newAnchor, qsizetype newCaret);

    // Replaces the selection, or nothing at the caret, with the text; the caret then stands
    // after it with nothing selected, in view. A Command is one undo step of its own.
    void ReplaceSelection(QStringView text, EditKind kind = EditKind::Command);
    // Replaces `length` characters at `position`. The selection's ends move with the text
    // around them (an end inside the range goes after the new text); the view does not scroll.
    void Replace(qsizetype position, qsizetype length, QStringView text,
                 EditKind kind = EditKind::Command);
    // Runs an edit made on the buffer itself (a reload pastes in what differs); the change it
    // returns, if any, is shown and recorded as one undo step.
    void EditBuffer(const std::function<std::optional<SliceChange>(TextBuffer&)>& edit);
    // As above, for Replace All's edit, recorded as its hits and texts.
    void EditBuffer(const std::function<std::optional<ReplaceEachChange>(TextBuffer&)>& edit);

    bool CanUndo() const { return session.CanUndo(); }
    bool CanRedo() const { return session.CanRedo(); }
    // The clock that tells a pause in typing, which ends an undo step; tests set their own.
    void SetClock(UndoHistory::Clock clock) { session.SetClock(std::move(clock)); }
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void DeleteSelection();
    void SelectAll();

    qint32 BackColor() const { return widgetColors.BackColor(); }
    qint32 ForeColor() const { return widgetColors.ForeColor(); }
    void SetBackColor(qint32 value) { widgetColors.SetBackColor(value); }
    void SetForeColor(qint32 value) { widgetColors.SetForeColor(value); }
    QString FontName() const;
    float FontSize() const;
    void SetFontName(const QString& face);
    void SetFontSize(float points);

    // After this long without input the caret stops blinking and stays shown, so that an idle
    // window wakes nothing (the desktop's GTK editors stop after 10 s).
    static constexpr int DefaultBlinkTimeout = 10000;
    void SetBlinkTimeout(int milliseconds) { blinkTimeout = milliseconds; }
    bool CaretBlinking() const { return blinkTimer.isActive(); }

    // Keys that belong to the window's commands: they never act in the view itself, also
    // while their command is disabled.
    void SetReservedShortcuts(const QList<QKeySequence>& keys) { reserved = keys; }

    // The position under a point of the viewport; below the last row, the end of the text.
    qsizetype PositionAt(QPointF point);
    // The caret's rectangle in viewport coordinates, empty while it is out of view.
    QRect CaretRect();
    // The rectangle of the character at a position, in viewport coordinates.
    QRect CharacterRect(qsizetype position);
    // The first row shown.
    RowRef TopRow() const { return viewRows.Top(); }
    qsizetype FirstVisiblePosition() { return viewRows.TopPosition(); }
    // Where the first row shown starts, from the layouts held, without laying anything out.
    qsizetype HeldTopPosition() const { return viewRows.HeldTopPosition(); }
    int VisibleRows() const;
    void EnsureCaretVisible();
    // Whether idle time is still spent sampling how the text wraps, to refine the scroll bar,
    // or finding the rows of a long line in view, so that a jump along it is quick.
    bool RefiningEstimate() const { return estimateTimer.isActive() || rowsTimer.isActive(); }

    const LineLayouts& Layouts() const { return layouts; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // The edit menu of the view, built for the present state; the caller owns it.
    QMenu* CreateContextMenu(QWidget* parent = nullptr);

    // What a key of the view's own does (the table is in TextViewKeys.cpp).
    enum class KeyAction;

Q_SIGNALS:
    // After every change of the text, typed, pasted, undone or set by the program.
    void Change();
    // Every key press that reaches the view: a key code and the shift state (KeyCodes.h).
    void KeyDown(int keyCode, int shift);
    void SelectionChanged();
    // After every change but a replace-each, with the change as made on the buffer: its texts
    // as the buffer's own pieces, shared, whatever their size.
    void SliceChanged(const SliceChange& change);
    // After a replace-each (Replace All, its undo and redo), as made on the buffer.
    void ReplacedEach(const ReplaceEachChange& change);
    // As SliceChanged, with the texts copied out: a change of the whole text copies it, so a
    // receiver that may see large changes takes SliceChanged instead.
    void TextChanged(const TextChange& change);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

    // Asked of a text from elsewhere (a paste, a middle click, a drop) once it is read and
    // before anything changes: whether it goes in.
    virtual bool TakesInsertion(QStringView) { return true; }
    // Runs an item of the view's own menu.
    virtual void RunMenuCommand(void (TextView::*command)()) { (this->*command)(); }

private:
    friend class TextViewAccessible;

    // Layout and repainting.
    void Relayout();
    // Repaints the rows of a line of one segment, when they are in view.
    void RepaintLine(qsizetype line, int rows);
    // Repaints the rows in view from the one before the position's down.
    void RepaintFrom(qsizetype position);
    // Where the rows of a segment started, absolute.
    struct SegmentRows {
        qsizetype Start = 0;
        qsizetype End = 0;
        QList<qsizetype> Starts;
    };
    // What the rows showed before a change, so that only those it reaches are painted again.
    struct ShownRows {
        RowRef Top;
        bool InPlace = false; // nothing selected, and the change at or after the first row shown
        int LineRows = -1;    // the rows of the changed line, of one segment, holding the caret
        std::optional<SegmentRows> Segment;
        int LineLength = 0; // of that line
        // Of such a line in plain left-to-right text: where each row started, and the word the
        // change is in: where it started, its row and x.
        QList<int> RowStarts;
        int WordStart = -1;
        int WordRow = 0;
        qreal WordX = 0;
        // Where the character before the change starts, its x, and the glyphs of the word
        // before it: where they stay as they were, the row is repainted from there on.
        int Kept = -1;
        qreal KeptX = 0;
        QList<QGlyphRun> KeptGlyphs;
    };
    // Notes the rows of the line and the word at the column, as they were.
    static void NoteChangedWord(ShownRows& shown, const LineLayouts::SegmentLayout& line,
                                int column);
    ShownRows RowsBefore(const BufferEdit& change, qsizetype first, qsizetype lineStart,
                         qsizetype shownFrom, bool withinLine);
    void RepaintChanged(const BufferEdit& change, qsizetype first, const ShownRows& before);
    // Repaints those rows of a line of plain left-to-right text that the change reached, the
    // first from the changed word on; false when the rows moved and it cannot tell.
    bool RepaintChangedRows(const BufferEdit& change, const ShownRows& before);
    // The rows of the held segment of a line of several that holds the range, if one does.
    std::optional<SegmentRows> RowsAround(qsizetype line, qsizetype position,
                                          qsizetype removed) const;
    // Repaints the rows of the changed segment that the change moved, when that is all it
    // moved in view; false when it cannot tell.
    bool RepaintMovedRows(const SegmentRows& before, const BufferEdit& change);
    int RowHeight() const { return layouts.RowHeight(); }
    // Painting: the box of a row of a layout drawn at `origin`; a row's selection and its
    // highlight, its text, a selected line break, a caret.
    QRectF RowBox(QPointF origin, int row) const;
    static QList<QTextLayout::FormatRange>
    SelectionsInRow(const QTextLine& line, const QList<QTextLayout::FormatRange>& selections);
    void DrawSelectedRow(QPainter& painter, const LineLayouts::SegmentLayout& piece, int row,
                         QPointF origin, const QList<QTextLayout::FormatRange>& selections,
                         const QRectF& clip);
    void DrawRowText(QPainter& painter, const LineLayouts::SegmentLayout& piece, int row,
                     QPointF origin, const QList<QTextLayout::FormatRange>& selections,
                     const QRectF& clip);
    void DrawSelectedLineBreak(QPainter& painter, const LineLayouts::SegmentLayout& piece,
                               QPointF origin);
    // A caret at a position the piece holds.
    void DrawCaret(QPainter& painter, const LineLayouts::SegmentLayout& piece, QPointF origin,
                   qsizetype position);
    qreal TextLeft() const;

    // Scrolling, and the idle work of the rows, a slice at a time.
    void SyncScrollBar();
    void StartRefiningEstimate();
    // Once the keys and the mouse rest, idle time finds the rows of long lines in view.
    void FindRowsLater();
    void FindRows();
    void RefineEstimate();

    // Editing.
    // After the whole text was replaced; removed is what a screen reader heard of the old one.
    void TextReplaced(const QString& removed);
    // Brings rows, caret and observers in line with a change the session just made.
    void ApplyChange(const BufferEdit& change);
    void EmitTextChanged(const BufferEdit& change);
    void MoveCaret(qsizetype position, bool select);
    // After the session set a selection: the caret in view, observers told.
    void SelectionSet(bool changed);
    void TypeText(const QString& text);
    void AfterCaretMoved(bool selectionChanged);

    // Clipboard and primary selection (TextViewClipboard.cpp).
    void OfferPrimarySelection();
    QString PrimaryText() const;
    // A middle click: the primary selection goes in at the point.
    void PastePrimaryAt(QPointF point);

    // Keys (TextViewKeys.cpp): one table serves the shortcut override and the key press.
    bool IsReserved(const QKeyEvent* event) const;
    // Whether the view acts on the key itself, so the window's shortcut must not take it.
    bool ClaimsShortcut(const QKeyEvent* event) const;
    void RunKeyAction(KeyAction action, bool select);
    void Erase(KeyAction action);
    void MoveByKey(KeyAction action, bool select);
    qsizetype KeyTarget(KeyAction action, bool select);
    qsizetype PageNeighbour(int rows);
    qsizetype VisualNeighbour(qsizetype position, bool right);
    qsizetype RowStartOf(qsizetype position);
    qsizetype RowEndOf(qsizetype position);
    qsizetype VerticalNeighbour(qsizetype position, int rows);
    qsizetype PositionInRow(const RowRef& row, qreal x);
    qreal CaretX();
    // Where a caret at the position is drawn: its row and x, inside a preedit shown there.
    std::pair<RowRef, qreal> CaretPlace(qsizetype position);
    QRect CaretRectAt(qsizetype position);

    // Mouse.
    void SelectLineAt(qsizetype position);
    void StartDrag();
    void ExtendSelectionTo(QPointF point);
    void DropText(QDropEvent* event);

    // Colours.
    void RestartBlink();

    // Input methods.
    // How far into a preedit shown at the position the caret stands; 0 where none is.
    int PreeditCaret(qsizetype position) const;
    void TellInputMethod();

    // Accessibility.
    void NotifyAccessible(const BufferEdit& change);
    // The texts are cut to what one event carries.
    void NotifyAccessible(qsizetype position, const QString& removed, const QString& inserted);
    void NotifyAccessibleCaret();
    // As much of the text's start as one event carries.
    QString AnnouncedStart() const;
    // The selection a screen reader last heard of; {-1, -1} for none.
    std::pair<qsizetype, qsizetype> announcedSelection{-1, -1};

    EditSession session;
    LineLayouts layouts;
    ViewRows viewRows{session.Buffer(), layouts};
    qreal preferredX = -1;
    bool syncingBar = false;
    int barValue = 0;
    // How far the font's own glyphs reach above and below their row, in pixels.
    int inkAbove = 0;
    int inkBelow = 0;
    // How far left of its place a glyph of the font may reach, in pixels.
    int inkLeft = 0;

    WidgetColors widgetColors;
    QList<QKeySequence> reserved;

    QBasicTimer blinkTimer;
    QElapsedTimer blinkingFor;
    int blinkTimeout = DefaultBlinkTimeout;
    bool caretShown = true;
    QBasicTimer scrollTimer;
    QBasicTimer estimateTimer;
    QBasicTimer rowsTimer;
    QPointF lastMousePoint;
    bool mouseSelecting = false;
    // After a double click, dragging selects whole words from this one on.
    std::pair<qsizetype, qsizetype> wordSelected{-1, -1};
    bool dragPending = false;
    QPointF dragStart;
    qsizetype dropPosition = -1;
    bool droppedInside = false;
    QPointer<QMimeData> offeredSelection;
    std::optional<quint64> lastDoubleClick;
    QPointF doubleClickPoint;
    int preeditCaret = 0;
    bool preeditCaretHidden = false;
};
