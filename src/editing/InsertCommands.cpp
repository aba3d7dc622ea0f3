/*
 * Click handlers with empty bodies: choosing these commands leaves the text unchanged.
 */
#include "app/frmMainForm.h"

void frmMainForm::mnuDateTime_Click() {}
void frmMainForm::mnuDate_Click() {}
void frmMainForm::mnuTime_Click() {}
void frmMainForm::mnuHorizontalLine_Click() {}
void frmMainForm::mnuHTMLComment_Click() {}
