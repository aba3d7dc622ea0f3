/*
 * Searches the main window's text area. The menu handlers open the two dialogs, and Find Next goes
 * through the same key handler as F3, which repeats the last term with the last mode. Search reads
 * the text in its comparison form, steps through it from Cnt, and either selects a match or
 * reports the end and may start again. GlblStringTBSearched, GlblSearchCaseSense, Cnt and
 * FoundOnce carry the state from one call to the next.
 */
#include "app/ClientTextArea.h"
#include "app/OwnedDialog.h"
#include "app/frmMainForm.h"
#include "platform/KeyCodes.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "search/DocumentText.h"
#include "search/FindRule.h"
#include "search/SearchMessages.h"
#include "search/frmFind.h"
#include "search/frmFindReplace.h"

#include <QTextCursor>

namespace {
void SelectMatch(ClientTextArea& area, qsizetype start, qsizetype length) {
    area.window()->activateWindow();
    area.setFocus();
    QTextCursor selection = area.textCursor();
    // The first setPosition moves anchor and caret together; KeepAnchor then moves the caret
    // alone, so it ends just after the match.
    selection.setPosition(int(start));
    selection.setPosition(int(start + length), QTextCursor::KeepAnchor);
    area.setTextCursor(selection);
}

} // namespace

// The DocumentText is kept between searches and made anew only when the text area holds another
// document. Mode 0 gives the exact text, any other mode the folded one.
QString frmMainForm::DocumentSearchText(qint16 mode) {
    if (!documentText || documentText->Document() != txtClientArea->document()) {
        delete documentText;
        documentText = new DocumentText(txtClientArea->document(), this);
    }
    return mode == 0 ? documentText->Text() : documentText->FoldedText();
}

void frmMainForm::Search(const QString& SearchTerm, qint16 CaseSense) {
    if (txtClientArea->IsEmpty())
        return;
    try {
        GlblStringTBSearched = SearchTerm;
        // Cnt changes inside the loop, so the start of this call is kept for the test after a
        // miss.
        const qsizetype began = Cnt;
        const QString term = ComparisonForm(InDocumentForm(SearchTerm), CaseSense);
        for (;;) {
            const SearchStep step = SearchFrom(SearchedText(CaseSense), term, Cnt);
            if (step.Found > 0) {
                FoundOnce = true;
                // Found is 1-based and the cursor 0-based: a match at 5 is selected from 4.
                SelectMatch(*txtClientArea, step.Found - 1, SearchTerm.size());
                Cnt = step.Cnt;
                return;
            }
            Cnt = step.Cnt;
            // Only a start at 1 has covered the whole text. From 5, a miss leads to the question
            // instead, since the first four characters were not looked at.
            if (!FoundOnce && began == 1) {
                services.ShowMessage(
                    QStringLiteral("Finished searching till end. No matches found."),
                    QStringLiteral("Search Failed"),
                    MessageStyle::OkOnly | MessageStyle::Exclamation);
                return;
            }
            const int answer = services.ShowMessage(
                QStringLiteral("Finished searching till end. No more matchings. Would you like "
                               "to re-start the search from begining of the document?"),
                QStringLiteral("Restart Search"), MessageStyle::YesNo | MessageStyle::Question);
            if (answer != Answer::Yes)
                return;
            Cnt = 1;
        }
    } catch (...) {
        services.ShowMessage(SearchErrorText() + QStringLiteral("\r\n") +
                                 QStringLiteral("Go to Help > About... to get the mail id."),
                             SearchErrorTitle(), MessageStyle::OkOnly | MessageStyle::Exclamation);
        Cnt = 1;
    }
}

void frmMainForm::mnuFind_Click() {
    ShowOwnedDialog(findDialog, *this);
}

void frmMainForm::mnuFindNext_Click() {
    txtClientArea_KeyDown(KeyCodeF3, 0);
}

void frmMainForm::mnuFindReplace_Click() {
    ShowOwnedDialog(findReplaceDialog, *this);
}

void frmMainForm::txtClientArea_KeyDown(int KeyCode, int) {
    // Shift, Ctrl and Alt are not looked at: Shift+F3 repeats the search too.
    if (KeyCode == KeyCodeF3)
        Search(GlblStringTBSearched, GlblSearchCaseSense);
}
