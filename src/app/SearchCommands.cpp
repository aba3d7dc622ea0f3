/*
 * Carries out the search commands: the menu items open the two dialogs or repeat the search
 * through SearchSession, and a match it finds comes back to SelectMatch.
 */
#include "app/ClientTextArea.h"
#include "app/OwnedDialog.h"
#include "app/frmMainForm.h"
#include "platform/KeyCodes.h"
#include "search/SearchSession.h"
#include "search/frmFind.h"
#include "search/frmFindReplace.h"

void frmMainForm::SelectMatch(qsizetype start, qsizetype length) {
    activateWindow();
    txtClientArea->setFocus();
    // The second argument is the end, not the length: a match at 10 of length 4 selects 10 to 14.
    txtClientArea->SetSelection(start, start + length);
}

void frmMainForm::mnuFind_Click() {
    ShowOwnedDialog(findDialog, [this] { return new frmFind(*this, *session, *txtClientArea); });
}

void frmMainForm::mnuFindNext_Click() {
    txtClientArea_KeyDown(KeyCodeF3, 0);
}

void frmMainForm::mnuFindReplace_Click() {
    ShowOwnedDialog(findReplaceDialog, [this] {
        return new frmFindReplace(*this, *session, txtClientArea->SelText(), services);
    });
}

void frmMainForm::txtClientArea_KeyDown(int KeyCode, int) {
    // Shift, Ctrl and Alt are not looked at: Shift+F3 repeats the search too.
    if (KeyCode == KeyCodeF3)
        session->FindNext();
}
