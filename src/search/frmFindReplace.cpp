#include "search/frmFindReplace.h"

#include "app/BusyCursor.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "editing/TextSelection.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "search/SearchMessages.h"
#include "search/SearchSession.h"
#include "search/SearchTextBox.h"
#include "search/ToolWindowLayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

frmFindReplace::frmFindReplace(frmMainForm& mainForm) : QDialog(&mainForm), owner(mainForm) {
    setObjectName(QStringLiteral("frmFindReplace"));
    setWindowTitle(QStringLiteral("Find and Replace"));
    ToolWindowLayout layout(*this);

    Label1 = new QLabel(QStringLiteral("Find what:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout.Add(*Label1, 240, 225, 1095, 255);
    txtSearchTerm = new SearchTextBox(this);
    txtSearchTerm->setObjectName(QStringLiteral("txtSearchTerm"));
    layout.Add(*txtSearchTerm, 1560, 210, 2175, 285);
    chkCaseSense = new QCheckBox(QStringLiteral("Case sensitive"), this);
    chkCaseSense->setObjectName(QStringLiteral("chkCaseSense"));
    layout.Add(*chkCaseSense, 1560, 600, 1455, 255);
    Label2 = new QLabel(QStringLiteral("Replace with:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout.Add(*Label2, 240, 1000, 1215, 255);
    txtReplaceWithString = new SearchTextBox(this);
    txtReplaceWithString->setObjectName(QStringLiteral("txtReplaceWithString"));
    layout.Add(*txtReplaceWithString, 1560, 960, 2175, 285);
    cmdReplace = new QPushButton(QStringLiteral("&Replace All"), this);
    cmdReplace->setObjectName(QStringLiteral("cmdReplace"));
    layout.Add(*cmdReplace, 1560, 1390, 1335, 355);
    cmdReplace->setEnabled(false);
    cmdReplace->setDefault(true);

    layout.Apply(3945, 1935, 4245, 2280);
    layoutScale = layout.Scale();

    setTabOrder(txtSearchTerm, chkCaseSense);
    setTabOrder(chkCaseSense, txtReplaceWithString);
    setTabOrder(txtReplaceWithString, cmdReplace);
    txtSearchTerm->setFocus();

    connect(txtSearchTerm, &QLineEdit::textChanged, this, &frmFindReplace::txtSearchTerm_Change);
    connect(txtReplaceWithString, &QLineEdit::textChanged, this,
            &frmFindReplace::txtReplaceWithString_Change);
    connect(txtSearchTerm, &SearchTextBox::GotFocus, this, &frmFindReplace::txtSearchTerm_GotFocus);
    connect(txtReplaceWithString, &SearchTextBox::GotFocus, this,
            &frmFindReplace::txtReplaceWithString_GotFocus);
    connect(cmdReplace, &QPushButton::clicked, this, &frmFindReplace::cmdReplace_Click);
    Form_Load();
}

void frmFindReplace::Form_Load() {
    const QString selected = SelText(*owner.txtClientArea);
    txtSearchTerm->setText(!selected.isEmpty() ? selected
                                               : owner.searchSession().GlblStringTBSearched());
}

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

void frmFindReplace::txtSearchTerm_GotFocus() {
    if (!txtSearchTerm->text().isEmpty())
        txtSearchTerm->selectAll();
}

void frmFindReplace::txtReplaceWithString_GotFocus() {
    if (!txtReplaceWithString->text().isEmpty())
        txtReplaceWithString->selectAll();
}

void frmFindReplace::cmdReplace_Click() {
    const qint16 mode = chkCaseSense->isChecked() ? 0 : 1;
    SearchSession::ReplaceResult result;
    {
        BusyCursor busy;
        result = owner.searchSession().ReplaceAll(txtSearchTerm->text(),
                                                  txtReplaceWithString->text(), mode);
    }
    Platform& platform = owner.platform();
    switch (result) {
    case SearchSession::ReplaceResult::EmptyDocument:
        return;
    case SearchSession::ReplaceResult::Failed:
        platform.ShowMessage(SearchErrorText(), SearchErrorTitle(), MessageStyle::Exclamation);
        return;
    case SearchSession::ReplaceResult::Replaced:
        platform.ShowMessage(QStringLiteral("Finished replacing all occurrences."),
                             QStringLiteral("Replaced All"), MessageStyle::Information);
        break;
    case SearchSession::ReplaceResult::NothingReplaced:
        platform.ShowMessage(QStringLiteral("No matching strings found. No text replaced."),
                             QStringLiteral("No Replacement"), MessageStyle::Information);
        break;
    }
    close();
}
