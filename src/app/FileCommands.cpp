/*
 * Hands the file commands, dropped files and outside changes to the document session, and adds
 * what belongs to the window: caption, search menus and focus. Each way of opening a file ends in
 * the same focus rule.
 */
#include "app/Caption.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/DocumentSession.h"
#include "files/ReloadedText.h"
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QTimer>

void frmMainForm::mnuNew_Click() {
    // When New reports false, the caption and the search menus stay as they are.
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

// An empty optional carries no load result, so it leaves the focus alone, as does any result other
// than Declined.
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

// Gives 1 or 0 rather than a bool; Form_Unload compares the result with 1.
int frmMainForm::IsReadOnly(const QString& Fn) {
    return document().IsReadOnly(Fn) ? 1 : 0;
}

void frmMainForm::TellFileChange() {
    // An open menu or a running operation counts as modal here too. The state is read when the
    // call runs, since changeEvent reaches this through a timer.
    const bool modalOpen = QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
                           BusyCursor::Active();
    documents->TellFileChange(isActiveWindow(), modalOpen, [this](const ProgressReport& progress) {
        return ReloadIntoView(*doc, *txtClientArea, progress);
    });
}

void frmMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A change heard while the window was inactive, or behind a dialog now closed, is told on
    // its return, after the event that brought it back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &frmMainForm::TellFileChange);
}
