#include "app/frmMainForm.h"

void frmMainForm::Search(const QString&, qint16) {}
void frmMainForm::mnuFind_Click() {}
void frmMainForm::mnuFindNext_Click() {}
void frmMainForm::mnuFindReplace_Click() {}
void frmMainForm::txtClientArea_KeyDown(int, int) {}
