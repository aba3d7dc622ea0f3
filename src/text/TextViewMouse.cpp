#include "platform/ClipboardText.h"
#include "text/LineBreaks.h"
#include "text/TextView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethod>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBoundaryFinder>

namespace {

// Around a click, this much of its line is enough to find the word.
constexpr qsizetype WordWindow = 1024;

// The primary selection as X11 wants it: the text is copied only when another program asks.
class SelectionOffer : public QMimeData {
public:
    explicit SelectionOffer(std::function<QString()> text) : text(std::move(text)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mime) const override {
        return mime == QLatin1String("text/plain");
    }

protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override {
        return hasFormat(mime) ? QVariant(text()) : QVariant();
    }

private:
    std::function<QString()> text;
};

QString ShortcutText(QKeySequence::StandardKey key) {
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? QString()
                              : QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
}

} // namespace

void TextView::Cut() {
    if (!HasSelection())
        return;
    Copy();
    ReplaceSelection(QStringView(), EditKind::Command);
}

void TextView::Copy() {
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelText());
}

void TextView::Paste() {
    const QString text = WithLineFeeds(ClipboardText());
    if (!text.isEmpty() && TakesInsertion(text))
        ReplaceSelection(text, EditKind::Command);
}

QString TextView::PrimaryText() const {
    return SelText();
}

void TextView::OfferPrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    // The offer reads the selection when asked, so it stands as long as it is ours.
    if (clipboard->ownsSelection() && offeredSelection &&
        clipboard->mimeData(QClipboard::Selection) == offeredSelection)
        return;
    QPointer<const TextView> self(this);
    offeredSelection =
        new SelectionOffer([self] { return self ? self->PrimaryText() : QString(); });
    clipboard->setMimeData(offeredSelection, QClipboard::Selection);
}

void TextView::mousePressEvent(QMouseEvent* event) {
    // A click ends any composing: the input method commits what it has first.
    if (!layouts.PreeditText().isEmpty())
        QGuiApplication::inputMethod()->commit();
    const QPointF point = event->position();
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection())
            return;
        const QString text = WithLineFeeds(ClipboardText(QClipboard::Selection));
        if (text.isEmpty() || !TakesInsertion(text))
            return;
        const qsizetype at = PositionAt(point);
        SetSelection(at, at);
        ReplaceSelection(text, EditKind::Command);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = PositionAt(point);
    // Timed by the events' clock, as Qt times double clicks: the wall clock may jump.
    const bool triple =
        lastDoubleClick &&
        event->timestamp() - *lastDoubleClick < quint64(QApplication::doubleClickInterval()) &&
        (point - doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    lastDoubleClick.reset();
    if (triple) {
        SelectLineAt(at);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        MoveCaret(at, true);
        mouseSelecting = true;
    } else if (HasSelection() && at >= SelStart() && at < SelStart() + SelLength()) {
        // A press inside the selection may start dragging it.
        dragPending = true;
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
    wordSelected = WordAround(PositionAt(event->position()));
    SetSelection(wordSelected.first, wordSelected.second);
    mouseSelecting = true;
    lastDoubleClick = event->timestamp();
    doubleClickPoint = event->position();
    event->accept();
}

std::pair<qsizetype, qsizetype> TextView::WordAround(qsizetype position) {
    const qsizetype line = buffer.LineOf(position);
    const qsizetype lineStart = buffer.LineStart(line);
    const qsizetype lineEnd = lineStart + buffer.LineLength(line);
    const qsizetype from = qMax(lineStart, position - WordWindow);
    const qsizetype to = qMin(lineEnd, position + WordWindow);
    const QString text = buffer.Text(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    const qsizetype local = position - from;
    finder.setPosition(local);
    qsizetype start =
        finder.isAtBoundary() && finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem
            ? local
            : finder.toPreviousBoundary();
    finder.setPosition(local);
    qsizetype end = finder.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = text.size();
    return {from + start, from + end};
}

void TextView::SelectLineAt(qsizetype position) {
    const qsizetype line = buffer.LineOf(position);
    const qsizetype start = buffer.LineStart(line);
    const qsizetype end = start + buffer.LineLength(line);
    // The line break goes with its line, as a triple click in Qt's text widgets takes it.
    SetSelection(start, end < buffer.Length() ? end + 1 : end);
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
    const bool outside = point.y() < 0 || point.y() >= viewport()->height();
    if (outside && !scrollTimer.isActive())
        scrollTimer.start(50, this);
    else if (!outside)
        scrollTimer.stop();
    ExtendSelectionTo(point);
}

void TextView::ExtendSelectionTo(QPointF point) {
    const QPointF inside(point.x(), qBound<qreal>(0, point.y(), viewport()->height() - 1));
    const qsizetype at = PositionAt(inside);
    if (wordSelected.first < 0) {
        MoveCaret(at, true);
        return;
    }
    const auto [start, end] = WordAround(at);
    if (start < wordSelected.first)
        SetSelection(wordSelected.second, start);
    else
        SetSelection(wordSelected.first, qMax(end, wordSelected.second));
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
    scrollTimer.stop();
    if (event->button() == Qt::LeftButton && dragPending)
        MoveCaret(PositionAt(event->position()), false);
    dragPending = false;
    mouseSelecting = false;
    wordSelected = {-1, -1};
    event->accept();
}

void TextView::StartDrag() {
    const qsizetype start = SelStart();
    const qsizetype length = SelLength();
    auto* data = new QMimeData;
    data->setText(SelText());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    droppedInside = false;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A move into another program takes the text away from here; a move inside was done
    // by the drop.
    if (action == Qt::MoveAction && !droppedInside && drag->target() != viewport())
        Replace(start, length, QStringView(), EditKind::Command);
}

void TextView::dragEnterEvent(QDragEnterEvent* event) {
    // Files dropped on the view are the window's to open.
    if (event->mimeData()->hasUrls() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TextView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() || !event->mimeData()->hasText()) {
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
    if (event->mimeData()->hasUrls() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    DropText(event);
}

void TextView::DropText(QDropEvent* event) {
    // Another program sends its text anew at each read of it: it is read once.
    const QString text = WithLineFeeds(event->mimeData()->text());
    if (!TakesInsertion(text)) {
        event->ignore();
        return;
    }
    qsizetype at = PositionAt(event->position());
    const bool fromHere = event->source() == this;
    const bool move = fromHere && event->dropAction() == Qt::MoveAction &&
                      !(event->modifiers() & Qt::ControlModifier);
    if (fromHere && at >= SelStart() && at <= SelStart() + SelLength()) {
        // Dropped onto itself: nothing moves.
        event->setDropAction(Qt::CopyAction);
        droppedInside = true;
        event->accept();
        return;
    }
    history.BeginStep();
    if (move) {
        const qsizetype start = SelStart();
        const qsizetype length = SelLength();
        Replace(start, length, QStringView(), EditKind::Command);
        if (at > start)
            at -= length;
        droppedInside = true;
    }
    Replace(at, 0, text, EditKind::Command);
    history.EndStep();
    SetSelection(at, at + text.size());
    event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    setFocus();
}

QMenu* TextView::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("TextViewContextMenu"));
    const auto add = [this, menu](const QString& text, QKeySequence::StandardKey key,
                                  const char* name, bool enabled, void (TextView::*run)()) {
        QAction* action = menu->addAction(text + ShortcutText(key));
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, run] { RunMenuCommand(run); });
    };
    const bool selected = HasSelection();
    add(tr("&Undo"), QKeySequence::Undo, "edit-undo", CanUndo(), &TextView::Undo);
    add(tr("&Redo"), QKeySequence::Redo, "edit-redo", CanRedo(), &TextView::Redo);
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, "edit-cut", selected, &TextView::Cut);
    add(tr("&Copy"), QKeySequence::Copy, "edit-copy", selected, &TextView::Copy);
    add(tr("&Paste"), QKeySequence::Paste, "edit-paste", ClipboardHasText(), &TextView::Paste);
    add(tr("Delete"), QKeySequence::UnknownKey, "edit-delete", selected,
        &TextView::DeleteSelection);
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, "select-all", !IsEmpty(), &TextView::SelectAll);
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
