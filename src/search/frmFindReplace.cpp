/*
 * Builds the Find and Replace dialog, runs Replace All through the session and reports the result.
 * The constructor places the controls, connects their signals and loads the offered term last.
 * Changes in either text box lead to UpdateReplaceButton, and the click handler turns the
 * session's result into a message and decides whether the dialog closes.
 */
#include "search/frmFindReplace.h"

#include "dialogs/DesignedLayout.h"
#include "dialogs/NamedControl.h"
#include "platform/BusyCursor.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "search/SearchMessages.h"
#include "search/SearchSession.h"
#include "search/SearchTextBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

frmFindReplace::frmFindReplace(QWidget& owner, SearchSession& session, const QString& selected,
                               Platform& services)
    : SearchDialog(owner, session, selected), platform(services) {
    setObjectName(QStringLiteral("frmFindReplace"));
    setWindowTitle(QStringLiteral("Find and Replace"));
    DesignedLayout layout(*this, DesignedFrame::Tool);

    Label1 = layout.Place(Named(new QLabel(QStringLiteral("Find what:"), this), "Label1"), 240, 225,
                          1095, 255, Fit::Caption);
    txtSearchTerm = layout.Place(Named(new SearchTextBox(this), "txtSearchTerm"), 1560, 210, 2175,
                                 285, Fit::Scrolls);
    chkCaseSense =
        layout.Place(Named(new QCheckBox(QStringLiteral("Case sensitive"), this), "chkCaseSense"),
                     1560, 600, 1455, 255, Fit::Caption);
    Label2 = layout.Place(Named(new QLabel(QStringLiteral("Replace with:"), this), "Label2"), 240,
                          1000, 1215, 255, Fit::Caption);
    txtReplaceWithString = layout.Place(Named(new SearchTextBox(this), "txtReplaceWithString"),
                                        1560, 960, 2175, 285, Fit::Scrolls);
    cmdReplace =
        layout.Place(Named(new QPushButton(QStringLiteral("&Replace All"), this), "cmdReplace"),
                     1560, 1390, 1335, 355, Fit::Caption);
    // Stays disabled after loading, even with an offered term, because the replacement box is
    // still empty.
    cmdReplace->setEnabled(false);
    // The default button lets Enter in a text box start the replacement once it is enabled.
    cmdReplace->setDefault(true);
    layout.Apply(3945, 1935, 4245, 2280);

    // The tab order follows the layout from top to bottom: term, case box, replacement, button.
    setTabOrder(txtSearchTerm, chkCaseSense);
    setTabOrder(chkCaseSense, txtReplaceWithString);
    setTabOrder(txtReplaceWithString, cmdReplace);
    txtSearchTerm->setFocus();

    connect(txtSearchTerm, &QLineEdit::textChanged, this, &frmFindReplace::txtSearchTerm_Change);
    connect(txtReplaceWithString, &QLineEdit::textChanged, this,
            &frmFindReplace::txtReplaceWithString_Change);
    connect(txtSearchTerm, &SearchTextBox::GotFocus, this, &SearchDialog::txtSearchTerm_GotFocus);
    connect(txtReplaceWithString, &SearchTextBox::GotFocus, this,
            &frmFindReplace::txtReplaceWithString_GotFocus);
    connect(cmdReplace, &QPushButton::clicked, this, &frmFindReplace::cmdReplace_Click);
    // Must follow the connections above: setting the term runs the change handler, which reads
    // both boxes and the button.
    Form_Load();
}

// Both boxes must hold text, so an empty replacement, which would delete the occurrences, cannot
// be started from here. Spaces count as text, since nothing is trimmed.
void frmFindReplace::UpdateReplaceButton() {
    cmdReplace->setEnabled(!txtSearchTerm->text().isEmpty() &&
                           !txtReplaceWithString->text().isEmpty());
}

void frmFindReplace::txtSearchTerm_Change() {
    UpdateReplaceButton();
}

void frmFindReplace::txtReplaceWithString_Change() {
    UpdateReplaceButton();
}

// Selects the old replacement so that typing overwrites it, as the base class does for the term.
void frmFindReplace::txtReplaceWithString_GotFocus() {
    if (!txtReplaceWithString->text().isEmpty())
        txtReplaceWithString->selectAll();
}

void frmFindReplace::cmdReplace_Click() {
    SearchSession::ReplaceResult result;
    {
        // The block ends the busy state before a message box waits for the user. The result is
        // declared outside it for the switch below.
        BusyCursor busy;
        result =
            session.ReplaceAll(txtSearchTerm->text(), txtReplaceWithString->text(), CaseSense());
    }
    // EmptyDocument and Failed return and leave the dialog open with its text, so the user can try
    // again; the other two break and reach close.
    switch (result) {
    case SearchSession::ReplaceResult::EmptyDocument:
        return;
    case SearchSession::ReplaceResult::Failed:
        // The session shows no message for a failed Replace All, so it is reported here.
        platform.ShowMessage(SearchErrorText(), SearchErrorTitle(), MessageStyle::Exclamation);
        return;
    case SearchSession::ReplaceResult::Replaced:
        platform.ShowMessage(QStringLiteral("Finished replacing all occurrences."),
                             QStringLiteral("Replaced All"), MessageStyle::Information);
        break;
    // Also the result when occurrences exist but replacing them would leave the text the same.
    case SearchSession::ReplaceResult::NothingReplaced:
        platform.ShowMessage(QStringLiteral("No matching strings found. No text replaced."),
                             QStringLiteral("No Replacement"), MessageStyle::Information);
        break;
    }
    // Reached only after the message box has been answered.
    close();
}
