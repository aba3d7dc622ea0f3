#include "app/frmMainForm.h"

// Startup until the full sequence is built: the document starts as an empty Untitled text.
void frmMainForm::Form_Load() {
    mnuNew_Click();
    IsModified = false;
}

void frmMainForm::ApplyEditorSettings() {}

void frmMainForm::mnuDefaultAppWindowSettings_Click() {}
