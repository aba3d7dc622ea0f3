#include "app/Caption.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/DocumentSession.h"

void frmMainForm::mnuNew_Click() {
    if (!documents->New())
        return;
    SetCaption(UntitledCaption(Caption()));
    DisableSearchMenus();
}

void frmMainForm::mnuOpen_Click() {
    TakeFocusIfDeclined(documents->Open());
}

void frmMainForm::OpenDroppedFile(const QString& path) {
    TakeFocusIfDeclined(documents->OpenDropped(path));
}

void frmMainForm::mnuFiles_Click(int index) {
    TakeFocusIfDeclined(documents->OpenRecent(qint16(index)));
}

void frmMainForm::LoadDocument(const QString& path, const QString& title,
                               std::optional<qint16> historyIndex) {
    TakeFocusIfDeclined(documents->LoadDocument(path, title, historyIndex));
}

void frmMainForm::TakeFocusIfDeclined(const std::optional<LoadResult>& load) {
    if (load && load->What == LoadResult::Declined)
        setFocus();
}

void frmMainForm::mnuSave_Click() {
    documents->Save();
}

void frmMainForm::mnuSaveAs_Click() {
    documents->SaveAs();
}

bool frmMainForm::PromptSaveChanges() {
    return documents->PromptSaveChanges();
}

int frmMainForm::IsReadOnly(const QString& Fn) {
    return document().IsReadOnly(Fn) ? 1 : 0;
}
