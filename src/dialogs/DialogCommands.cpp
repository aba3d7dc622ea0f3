#include "app/frmMainForm.h"

void frmMainForm::mnuEditorSettings_Click() {}
void frmMainForm::mnuProperties_Click() {}
void frmMainForm::mnuAbout_Click() {}
