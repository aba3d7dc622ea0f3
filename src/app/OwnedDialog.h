#pragma once

#include <QPointer>
#include <QWidget>

// Shows the one instance of a modeless dialog owned by the main window: creates it with make
// when it is not open, otherwise brings the open one to the front without building it again.
// The dialog deletes itself when it closes, which clears the pointer.
template <typename Dialog, typename Make>
Dialog* ShowOwnedDialog(QPointer<Dialog>& slot, Make make) {
    // A dialog that has closed is deleted later; until then it must not be shown again.
    if (slot && !slot->isVisible())
        slot = nullptr;
    if (!slot) {
        slot = make();
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}
