#include "app/ClientTextArea.h"

#include "files/LoadCost.h"
#include "platform/AvailableMemory.h"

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

void ClientTextArea::RunMenuCommand(void (TextView::*command)()) {
    Guarded([&] { TextView::RunMenuCommand(command); });
}

// Each of these may bring another program's text, read whole by the clipboard or the drop
// itself, and that read may run out of memory too.
void ClientTextArea::keyPressEvent(QKeyEvent* event) {
    Guarded([&] { TextView::keyPressEvent(event); });
}

void ClientTextArea::inputMethodEvent(QInputMethodEvent* event) {
    Guarded([&] { TextView::inputMethodEvent(event); });
}

void ClientTextArea::mousePressEvent(QMouseEvent* event) {
    Guarded([&] { TextView::mousePressEvent(event); });
}

void ClientTextArea::dropEvent(QDropEvent* event) {
    Guarded([&] { TextView::dropEvent(event); });
}

void ClientTextArea::contextMenuEvent(QContextMenuEvent* event) {
    Guarded([&] { TextView::contextMenuEvent(event); });
}

void ClientTextArea::resizeEvent(QResizeEvent* event) {
    Guarded([&] { TextView::resizeEvent(event); });
}

void ClientTextArea::paintEvent(QPaintEvent* event) {
    Guarded([&] { TextView::paintEvent(event); });
}
