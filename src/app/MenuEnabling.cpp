/*
 * Decides which items can be chosen as the File, Edit or Search menu drops down, from the
 * document's path, the selection, the clipboard and whether there is text.
 */
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "platform/Platform.h"

#include <QAction>

void frmMainForm::mnuFile_Click() {
    mnuProperties->setEnabled(!document().FullPathToFile().isEmpty());
}

void frmMainForm::mnuEdit_Click() {
    const bool selected = txtClientArea->HasSelection();
    for (QAction* item : {mnuCut, mnuCopy, mnuMakeLowerCase, mnuMakeUpperCase, mnuDelete})
        item->setEnabled(selected);
    mnuPaste->setEnabled(services.ClipboardHasText());
    mnuSelectAll->setEnabled(!txtClientArea->IsEmpty());
}

void frmMainForm::mnuSearch_Click() {
    if (txtClientArea->IsEmpty()) {
        // The same call follows New, which leaves nothing to search.
        DisableSearchMenus();
        return;
    }
    EnableSearchMenus();
}
