#include "app/frmMainForm.h"

void frmMainForm::mnuEditorSettings_Click() {}
