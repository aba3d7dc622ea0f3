#include "search/frmFindReplace.h"

#include "app/BusyCursor.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "search/DocumentText.h"
#include "search/FindRule.h"
#include "search/SearchMessages.h"
#include "search/SearchTextBox.h"
#include "search/SelectedTerm.h"
#include "search/ToolWindowLayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>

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

QString frmFindReplace::ReplaceFun(const QString& Source, qsizetype FromPos, qsizetype Length,
                                   const QString& StringTBReplaced) {
    return ::ReplaceFun(Source, FromPos, Length, StringTBReplaced);
}

void frmFindReplace::Form_Load() {
    const QString selected = SelectedTerm(*owner.txtClientArea);
    txtSearchTerm->setText(!selected.isEmpty() ? selected : owner.GlblStringTBSearched);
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
    if (owner.txtClientArea->IsEmpty())
        return;
    Platform& platform = owner.platform();
    try {
        if (ReplaceAll(mode))
            platform.ShowMessage(QStringLiteral("Finished replacing all occurrences."),
                                 QStringLiteral("Replaced All"), MessageStyle::Information);
        else
            platform.ShowMessage(QStringLiteral("No matching strings found. No text replaced."),
                                 QStringLiteral("No Replacement"), MessageStyle::Information);
    } catch (...) {
        platform.ShowMessage(SearchErrorText(), SearchErrorTitle(), MessageStyle::Exclamation);
        owner.Cnt = 1;
        return;
    }
    close();
}

bool frmFindReplace::ReplaceAll(qint16 mode) {
    BusyCursor busy;
    const QString term = txtSearchTerm->text();
    owner.GlblStringTBSearched = term;
    const QString replacement = InDocumentForm(txtReplaceWithString->text());
    const QList<qsizetype> starts =
        OccurrencesToReplace(owner.SearchedText(0), owner.SearchedText(mode),
                             ComparisonForm(InDocumentForm(term), mode), replacement);
    // When nothing would change, the document stays as it is, unmodified, with no undo step.
    if (starts.isEmpty())
        return false;
    ReplaceOccurrences(starts, term.size(), replacement);
    return true;
}

void frmFindReplace::ReplaceOccurrences(const QList<qsizetype>& starts, qsizetype length,
                                        const QString& replacement) {
    // One edit block is one step of the text area's undo. Going from the last occurrence to
    // the first keeps the earlier starts valid.
    QTextCursor edit(owner.txtClientArea->document());
    edit.beginEditBlock();
    for (auto start = starts.crbegin(); start != starts.crend(); ++start) {
        edit.setPosition(int(*start));
        edit.setPosition(int(*start + length), QTextCursor::KeepAnchor);
        edit.insertText(replacement);
    }
    edit.endEditBlock();
}
