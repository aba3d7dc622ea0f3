#include "app/frmMainForm.h"

void frmMainForm::RefreshFileHistoryMenu() {}
void frmMainForm::AddToFileHistory(const QString&) {}
void frmMainForm::RemoveFromFileHistory(qint16) {}
void frmMainForm::RememberFolder(const QString&) {}
void frmMainForm::SetInitialFolder() {}
void frmMainForm::ScanNextHistorySlot() {}
void frmMainForm::mnuClearFileHistory_Click() {}
void frmMainForm::mnuClearFolderHistory_Click() {}
