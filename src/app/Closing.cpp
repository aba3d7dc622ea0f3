#include "app/frmMainForm.h"

void frmMainForm::mnuExit_Click() {
    close();
}

void frmMainForm::Form_Unload(bool& cancel) {
    cancel = false;
}
