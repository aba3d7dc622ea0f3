#include "app/RecoveryKeeper.h"
#include "app/WindowPlacement.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/DocumentSession.h"
#include "platform/BusyCursor.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "settings/Conversions.h"
#include "settings/SettingsKeys.h"

#include <QCloseEvent>
#include <QSessionManager>

void frmMainForm::mnuExit_Click() {
    close();
}

void frmMainForm::closeEvent(QCloseEvent* event) {
    // A load, save or search under way is let finish: the window closes when asked again.
    if (BusyCursor::Active()) {
        event->ignore();
        return;
    }
    bool cancel = false;
    if (!closingConfirmed)
        Form_Unload(cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    closingConfirmed = true;
    // A normal exit: what was not saved was given up.
    recoveryKeeper().Settled();
    event->accept();
}

void frmMainForm::Form_Unload(bool& cancel) {
    const int readOnly = IsReadOnly(document().FullPathToFile());
    if (document().IsModified() && readOnly == 1) {
        const int answer = services.ShowMessage(
            QStringLiteral("The currently opened file is read-only and can't be saved. You may, "
                           "however still use Save As to save it with another name. Would you "
                           "like to return back to save the file? (Clicking No will unsave and "
                           "exit the applcation)"),
            QStringLiteral("Save File"), MessageStyle::YesNo | MessageStyle::Question);
        if (answer == Answer::Yes)
            cancel = true;
        return;
    }
    if (!document().IsEmpty() && document().IsModified()) {
        const int answer = services.ShowMessage(
            QStringLiteral(
                "You haven't saved the file. Would you like save it now, before exiting?"),
            QStringLiteral("Save"), MessageStyle::YesNoCancel | MessageStyle::Question);
        if (answer == Answer::Yes) {
            // A save that did not happen keeps the window, and the text, open.
            if (documents->Save().What != SaveResult::Saved)
                cancel = true;
        } else if (answer == Answer::Cancel) {
            cancel = true;
        }
    }
    WriteWindowPlacement();
}

void frmMainForm::WriteWindowPlacement() {
    WriteSetting(Settings::WindowState, Settings::State,
                 QString::number(StoredWindowState(windowState())));
    for (const WindowMeasure measure :
         {WindowMeasure::Width, WindowMeasure::Height, WindowMeasure::Left, WindowMeasure::Top})
        WriteSetting(Settings::WindowState, KeyOf(measure),
                     SingleToText(float(OuterMeasure(measure))));
}

void frmMainForm::CommitSessionData(QSessionManager& manager) {
    // The desktop session is ending: close as the user would, asking when allowed to.
    if (closingConfirmed)
        return;
    if (BusyCursor::Active()) {
        manager.cancel();
        return;
    }
    bool cancel = false;
    if (manager.allowsInteraction()) {
        Form_Unload(cancel);
        manager.release();
    } else if (document().IsModified() && !document().IsEmpty()) {
        cancel = true; // no one to ask, and the text is not saved
    } else {
        WriteWindowPlacement();
    }
    if (cancel) {
        manager.cancel();
        return;
    }
    closingConfirmed = true;
}
