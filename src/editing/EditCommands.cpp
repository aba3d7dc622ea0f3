#include "app/frmMainForm.h"

void frmMainForm::mnuUndo_Click() {}
void frmMainForm::mnuCut_Click() {}
void frmMainForm::mnuCopy_Click() {}
void frmMainForm::mnuPaste_Click() {}
void frmMainForm::mnuSelectAll_Click() {}
void frmMainForm::mnuMakeLowerCase_Click() {}
void frmMainForm::mnuMakeUpperCase_Click() {}
void frmMainForm::mnuDelete_Click() {}
