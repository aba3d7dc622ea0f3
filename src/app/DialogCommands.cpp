/*
 * Opens the window's three modeless dialogs, each kept in a pointer of its own, so that choosing a
 * command again raises the open dialog. The lambda builds a new one only when none is showing.
 */
#include "app/ClientTextArea.h"
#include "app/OwnedDialog.h"
#include "app/frmMainForm.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmEditorSettings.h"
#include "dialogs/frmProperties.h"

void frmMainForm::mnuProperties_Click() {
    ShowOwnedDialog(propertiesDialog, [this] { return new frmProperties(*this, document()); });
}

void frmMainForm::mnuEditorSettings_Click() {
    ShowOwnedDialog(editorSettingsDialog, [this] {
        return new frmEditorSettings(*this, *txtClientArea, settings(), services);
    });
}

void frmMainForm::mnuAbout_Click() {
    ShowOwnedDialog(aboutDialog, [this] { return new frmAbout(*this, services); });
}
