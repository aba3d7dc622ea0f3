#include "search/frmFind.h"

#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "editing/TextSelection.h"
#include "search/SearchSession.h"
#include "search/SearchTextBox.h"
#include "search/ToolWindowLayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

frmFind::frmFind(frmMainForm& mainForm) : QDialog(&mainForm), owner(mainForm) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    ToolWindowLayout layout(*this);

    Label1 = new QLabel(QStringLiteral("Find what:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout.Add(*Label1, 240, 225, 855, 255);
    txtSearchTerm = new SearchTextBox(this);
    txtSearchTerm->setObjectName(QStringLiteral("txtSearchTerm"));
    layout.Add(*txtSearchTerm, 1200, 210, 2175, 285);
    chkCaseSense = new QCheckBox(QStringLiteral("Case sensitive"), this);
    chkCaseSense->setObjectName(QStringLiteral("chkCaseSense"));
    layout.Add(*chkCaseSense, 240, 640, 1455, 255);
    cmdFind = new QPushButton(QStringLiteral("&Find"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    layout.Add(*cmdFind, 2400, 600, 975, 355);
    cmdFind->setEnabled(false);
    cmdFind->setDefault(true);

    layout.Apply(3660, 1095, 4245, 2280);
    layoutScale = layout.Scale();

    setTabOrder(txtSearchTerm, chkCaseSense);
    setTabOrder(chkCaseSense, cmdFind);
    txtSearchTerm->setFocus();

    connect(txtSearchTerm, &QLineEdit::textChanged, this, &frmFind::txtSearchTerm_Change);
    connect(txtSearchTerm, &SearchTextBox::GotFocus, this, &frmFind::txtSearchTerm_GotFocus);
    connect(cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    Form_Load();
}

void frmFind::Form_Load() {
    const QString selected = SelText(*owner.txtClientArea);
    txtSearchTerm->setText(!selected.isEmpty() ? selected
                                               : owner.searchSession().GlblStringTBSearched());
}

void frmFind::txtSearchTerm_Change() {
    cmdFind->setEnabled(!txtSearchTerm->text().isEmpty());
}

void frmFind::txtSearchTerm_GotFocus() {
    if (!txtSearchTerm->text().isEmpty())
        txtSearchTerm->selectAll();
}

void frmFind::cmdFind_Click() {
    const qint16 mode = chkCaseSense->isChecked() ? 0 : 1;
    owner.searchSession().Find(txtSearchTerm->text(), mode, SelStart(*owner.txtClientArea));
    close();
}
