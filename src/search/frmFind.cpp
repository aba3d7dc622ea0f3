/*
 * Builds the Find dialog and hands its term, mode and start to the session. The constructor places
 * the controls, connects their signals and only then loads the offered term, so that the button's
 * state follows from the text change.
 */
#include "search/frmFind.h"

#include "dialogs/DesignedLayout.h"
#include "dialogs/NamedControl.h"
#include "search/SearchSession.h"
#include "search/SearchTextBox.h"
#include "text/TextView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

frmFind::frmFind(QWidget& owner, SearchSession& session, const TextView& textArea)
    : SearchDialog(owner, session, textArea.SelText()), searched(textArea) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    DesignedLayout layout(*this, DesignedFrame::Tool);

    Label1 = layout.Place(Named(new QLabel(QStringLiteral("Find what:"), this), "Label1"), 240, 225,
                          855, 255, Fit::Caption);
    txtSearchTerm = layout.Place(Named(new SearchTextBox(this), "txtSearchTerm"), 1200, 210, 2175,
                                 285, Fit::Scrolls);
    chkCaseSense =
        layout.Place(Named(new QCheckBox(QStringLiteral("Case sensitive"), this), "chkCaseSense"),
                     240, 640, 1455, 255, Fit::Caption);
    cmdFind = layout.Place(Named(new QPushButton(QStringLiteral("&Find"), this), "cmdFind"), 2400,
                           600, 975, 355, Fit::Caption);
    // An empty offered term changes no text and so sends no signal; the button has to start
    // disabled.
    cmdFind->setEnabled(false);
    cmdFind->setDefault(true);
    // Comes after the last Place, so that the layout knows each control.
    layout.Apply(3660, 1095, 4245, 2280);

    setTabOrder(txtSearchTerm, chkCaseSense);
    setTabOrder(chkCaseSense, cmdFind);
    txtSearchTerm->setFocus();

    connect(txtSearchTerm, &QLineEdit::textChanged, this, &frmFind::txtSearchTerm_Change);
    connect(txtSearchTerm, &SearchTextBox::GotFocus, this, &SearchDialog::txtSearchTerm_GotFocus);
    connect(cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    // With the signals connected, a non-empty term enables the button here.
    Form_Load();
}

void frmFind::txtSearchTerm_Change() {
    cmdFind->setEnabled(!txtSearchTerm->text().isEmpty());
}

void frmFind::cmdFind_Click() {
    // The selection start is read at the click, not when the dialog opened, so a caret moved
    // meanwhile counts.
    session.Find(txtSearchTerm->text(), CaseSense(), searched.SelStart());
    close();
}
