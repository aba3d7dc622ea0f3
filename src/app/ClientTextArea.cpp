#include "app/ClientTextArea.h"

#include "files/LoadCost.h"
#include "platform/AvailableMemory.h"
#include "platform/KeyCodes.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <new>

namespace {
bool HasRoomFor(QStringView text) {
    return FitsInMemory(TextAreaCost(ShapeOf(text)), AvailableMemory());
}
} // namespace

template <typename Step> void ClientTextArea::Guarded(Step step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        Q_EMIT OutOfMemory();
    }
}

ClientTextArea::ClientTextArea(QWidget* parent) : TextView(parent) {}

bool ClientTextArea::TakesInsertion(QStringView text) {
    if (HasRoomFor(text))
        return true;
    Q_EMIT OutOfMemory();
    return false;
}

void ClientTextArea::InsertCheckingMemory(QStringView text) {
    // An insertion is not undone halfway when memory runs out: it must not begin.
    if (!HasRoomFor(text))
        throw std::bad_alloc();
    TextView::ReplaceSelection(text);
}

void ClientTextArea::keyPressEvent(QKeyEvent* event) {
    Guarded([&] {
        if (event->matches(QKeySequence::Paste) &&
            !TakesInsertion(QGuiApplication::clipboard()->text())) {
            // The window hears of every key, this one too.
            Q_EMIT KeyDown(VirtualKeyCode(event->key()), ShiftState(event->modifiers()));
            event->accept();
            return;
        }
        TextView::keyPressEvent(event);
    });
}

void ClientTextArea::inputMethodEvent(QInputMethodEvent* event) {
    Guarded([&] { TextView::inputMethodEvent(event); });
}

void ClientTextArea::mousePressEvent(QMouseEvent* event) {
    Guarded([&] {
        if (event->button() == Qt::MiddleButton &&
            !TakesInsertion(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
            event->accept();
            return;
        }
        TextView::mousePressEvent(event);
    });
}

void ClientTextArea::dropEvent(QDropEvent* event) {
    Guarded([&] {
        const QMimeData* data = event->mimeData();
        if (!data->hasUrls() && data->hasText() && !TakesInsertion(data->text())) {
            event->ignore();
            return;
        }
        TextView::dropEvent(event);
    });
}

void ClientTextArea::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu(this);
    // The menu's Paste goes through the same check as the keys'.
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, this, nullptr);
        connect(paste, &QAction::triggered, this, [this] {
            Guarded([this] {
                if (TakesInsertion(QGuiApplication::clipboard()->text()))
                    Paste();
            });
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void ClientTextArea::resizeEvent(QResizeEvent* event) {
    Guarded([&] { TextView::resizeEvent(event); });
}

void ClientTextArea::paintEvent(QPaintEvent* event) {
    Guarded([&] { TextView::paintEvent(event); });
}
