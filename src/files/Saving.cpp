#include "app/frmMainForm.h"

void frmMainForm::mnuSave_Click() {}
void frmMainForm::mnuSaveAs_Click() {}
void frmMainForm::PromptSaveChanges() {}
int frmMainForm::IsReadOnly(const QString&) {
    return 0;
}
