/*
 * Selects text with the mouse and drags and drops it. A left press sets at most one of two modes,
 * mouseSelecting or dragPending, which moves act on and the release clears. A double click also
 * keeps its word in wordSelected, so that dragging on extends by whole words. StartDrag waits
 * inside drag->exec while the drop events arrive, and DropText tells it through droppedInside that
 * the view has already dealt with the text.
 */
#include "text/LineBreaks.h"
#include "text/TextView.h"

#include <QApplication>
#include <QDrag>
#include <QInputMethod>
#include <QMimeData>
#include <QMouseEvent>

void TextView::mousePressEvent(QMouseEvent* event) {
    // A click ends any composing: the input method commits what it has first.
    if (!layouts.PreeditText().isEmpty())
        QGuiApplication::inputMethod()->commit();
    const QPointF point = event->position();
    if (event->button() == Qt::MiddleButton) {
        PastePrimaryAt(point);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Looked up after the commit above, which may have changed the text under the point.
    const qsizetype at = PositionAt(point);
    // Timed by the events' clock, as Qt times double clicks: the wall clock may jump.
    const bool triple =
        lastDoubleClick &&
        event->timestamp() - *lastDoubleClick < quint64(QApplication::doubleClickInterval()) &&
        (point - doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    // Cleared at each left press, so a double click can lead to one triple click only, and a
    // fourth press is an ordinary one.
    lastDoubleClick.reset();
    if (triple) {
        SelectLineAt(at);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        MoveCaret(at, true);
        mouseSelecting = true;
    } else if (HasSelection() && at >= SelStart() && at < SelStart() + SelLength()) {
        // A press inside the selection may start dragging it.
        dragPending = true;
        // The selection stays until the pointer has moved far enough to drag; a release before
        // that places the caret as a click does. With a selection from 5 that is 4 long, positions
        // 5 to 8 come here and 9 does not.
        dragStart = point;
    } else {
        MoveCaret(at, false);
        mouseSelecting = true;
    }
    event->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    wordSelected = session.WordAround(PositionAt(event->position()));
    SetSelection(wordSelected.first, wordSelected.second);
    mouseSelecting = true;
    lastDoubleClick = event->timestamp();
    doubleClickPoint = event->position();
    event->accept();
}

void TextView::SelectLineAt(qsizetype position) {
    // The end leaves out the line break. In "ab\ncd" the first line is 0 to 2 and is selected to
    // 3; the last one is 3 to 5 and stops at 5, where no break follows.
    const auto [start, end] = Buffer().LineRange(position);
    // The line break goes with its line, as a triple click in Qt's text widgets takes it.
    SetSelection(start, end < Buffer().Length() ? end + 1 : end);
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->position();
    if (dragPending) {
        if ((point - dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            dragPending = false;
            StartDrag();
        }
        return;
    }
    if (!mouseSelecting)
        return;
    lastMousePoint = point;
    // The timer is started only when idle: restarting it at each move would keep putting off its
    // next tick.
    const bool outside = point.y() < 0 || point.y() >= viewport()->height();
    if (outside && !scrollTimer.isActive())
        scrollTimer.start(50, this);
    else if (!outside)
        scrollTimer.stop();
    ExtendSelectionTo(point);
}

void TextView::ExtendSelectionTo(QPointF point) {
    // A point above or below the view counts as its first or last pixel row: in a height of 400, y
    // = 450 becomes 399.
    const QPointF inside(point.x(), qBound<qreal>(0, point.y(), viewport()->height() - 1));
    const qsizetype at = PositionAt(inside);
    if (wordSelected.first < 0) {
        MoveCaret(at, true);
        return;
    }
    // The word first taken stays selected whichever way the pointer goes. With 10 to 15 taken, a
    // word at 2 to 6 selects from 15 back to 2, and one at 20 to 24 selects from 10 to 24.
    const auto [start, end] = session.WordAround(at);
    if (start < wordSelected.first)
        SetSelection(wordSelected.second, start);
    else
        SetSelection(wordSelected.first, qMax(end, wordSelected.second));
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
    scrollTimer.stop();
    // The press fell inside the selection and no drag came of it. StartDrag is entered with
    // dragPending already false, so a real drag does not get here.
    if (event->button() == Qt::LeftButton && dragPending)
        MoveCaret(PositionAt(event->position()), false);
    dragPending = false;
    mouseSelecting = false;
    wordSelected = {-1, -1};
    event->accept();
}

void TextView::StartDrag() {
    // Kept from before the drag, because a drop handled during exec can change the selection.
    const qsizetype start = SelStart();
    const qsizetype length = SelLength();
    auto* data = new QMimeData;
    data->setText(SelText());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Must be cleared before exec, since DropText may set it while exec is still running.
    droppedInside = false;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A move into another program takes the text away from here; a move inside was done
    // by the drop.
    if (action == Qt::MoveAction && !droppedInside && drag->target() != viewport())
        Replace(start, length, QStringView(), EditKind::Command);
}

void TextView::dragEnterEvent(QDragEnterEvent* event) {
    if (!IsDroppableText(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
    if (!IsDroppableText(event->mimeData())) {
        event->ignore();
        return;
    }
    dropPosition = PositionAt(event->position());
    viewport()->update();
    event->acceptProposedAction();
}

void TextView::dragLeaveEvent(QDragLeaveEvent*) {
    dropPosition = -1;
    viewport()->update();
}

void TextView::dropEvent(QDropEvent* event) {
    dropPosition = -1;
    viewport()->update();
    if (!IsDroppableText(event->mimeData())) {
        event->ignore();
        return;
    }
    DropText(event);
}

void TextView::DropText(QDropEvent* event) {
    // Another program sends its text anew at each read of it: it is read once.
    const QString text = WithLineFeeds(event->mimeData()->text());
    // Asked before anything is removed, so a refused drop leaves the dragged text where it was.
    if (!TakesInsertion(text)) {
        event->ignore();
        return;
    }
    qsizetype at = PositionAt(event->position());
    const bool fromHere = event->source() == this;
    const bool move = fromHere && event->dropAction() == Qt::MoveAction &&
                      !(event->modifiers() & Qt::ControlModifier);
    // Both ends count as inside, for moving text to its own edge would change nothing. Reporting a
    // copy and setting droppedInside keep StartDrag from removing the text.
    if (fromHere && at >= SelStart() && at <= SelStart() + SelLength()) {
        // Dropped onto itself: nothing moves.
        event->setDropAction(Qt::CopyAction);
        droppedInside = true;
        event->accept();
        return;
    }
    // Makes the removal and the insertion one step, so a single Undo puts the text back in its old
    // place.
    session.BeginStep();
    if (move) {
        const qsizetype start = SelStart();
        const qsizetype length = SelLength();
        Replace(start, length, QStringView(), EditKind::Command);
        // Removing text ahead of the drop shifts it: with 3 characters taken from 2, a drop at 9
        // lands at 6, and one at 1 stays.
        if (at > start)
            at -= length;
        droppedInside = true;
    }
    Replace(at, 0, text, EditKind::Command);
    session.EndStep();
    SetSelection(at, at + text.size());
    event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    setFocus();
}
