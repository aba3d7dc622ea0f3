#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "search/SearchSession.h"

#include <QAction>

#include <cstdio>
#include <new>

void frmMainForm::txtClientArea_Change() {
    // Runs at every keystroke: it asks the document, never copies the text.
    try {
        document().SetModified(true);
        if (!TextIsEmpty())
            EnableSearchMenus();
    } catch (const std::bad_alloc&) {
        document().SetModified(true);
        ShowOutOfMemory();
        // Hand the text to the clipboard so that it can be pasted elsewhere.
        services.ClearClipboard();
        services.SetClipboardText(txtClientArea->Text());
    }
}

void frmMainForm::ShowOutOfMemory() {
    try {
        services.ShowMessage(
            QStringLiteral("Not enough memory available to complete this operation.") +
                QStringLiteral("Quit one or more applications to increase available memory,") +
                QStringLiteral("and then try again."),
            QStringLiteral("Out Of Memory"), MessageStyle::Exclamation);
    } catch (const std::bad_alloc&) {
        // Too little is left even for the message: it goes where it takes nothing.
        std::fputs("tyloran: Not enough memory available to complete this operation.\n", stderr);
    }
}

void frmMainForm::txtClientArea_OutOfMemory() {
    // A paint that fails fails again at once; one message is enough.
    if (reportingOutOfMemory)
        return;
    reportingOutOfMemory = true;
    ShowOutOfMemory();
    reportingOutOfMemory = false;
}

void frmMainForm::DisableSearchMenus() {
    mnuFind->setEnabled(false);
    session->SetFindNextEnabled(false);
    mnuFindReplace->setEnabled(false);
}

void frmMainForm::EnableSearchMenus() {
    mnuFind->setEnabled(true);
    mnuFindReplace->setEnabled(true);
    // Find Next keeps what the search last made of it.
    mnuFindNext->setEnabled(session->FindNextEnabled());
}
