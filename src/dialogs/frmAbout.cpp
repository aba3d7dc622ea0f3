#include "app/frmMainForm.h"

void frmMainForm::mnuAbout_Click() {}
