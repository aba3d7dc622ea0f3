#include "app/Caption.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"

void frmMainForm::mnuNew_Click() {
    txtClientArea->SetText(QString());
    HasFileName = false;
    SetCaption(UntitledCaption(Caption()));
    IsModified = false;
    DisableSearchMenus();
    FullPathToFile.clear();
}

void frmMainForm::mnuOpen_Click() {}
void frmMainForm::mnuFiles_Click(int) {}
void frmMainForm::LoadDocument(const QString&, const QString&) {}
