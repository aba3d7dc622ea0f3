#include "app/frmMainForm.h"
#include "platform/FileSystemObject.h"

void frmMainForm::mnuSave_Click() {}
void frmMainForm::mnuSaveAs_Click() {}
void frmMainForm::PromptSaveChanges() {}

int frmMainForm::IsReadOnly(const QString& Fn) {
    if (Fn.isEmpty() || !FileSystemObject::FileExists(Fn))
        return 0;
    return FileSystemObject::IsReadOnly(Fn) ? 1 : 0;
}
