#include "app/frmMainForm.h"

void frmMainForm::mnuProperties_Click() {}
