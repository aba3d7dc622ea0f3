#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "platform/Platform.h"

#include <cstdlib>

namespace {
// 61 hyphens, then a line break: the caret ends at the start of the next line.
const QString RulerLine = QString(61, QLatin1Char('-')) + QLatin1Char('\n');
const QString HtmlComment = QStringLiteral("<!--   -->");
// From the end of the comment back to the middle of its three blanks.
constexpr qsizetype HtmlCommentCaretBack = 5;
} // namespace

void frmMainForm::mnuDateTime_Click() {
    txtClientArea->InsertCheckingMemory(
        QString(services.CurrentDateText() + QLatin1Char(' ') + services.CurrentTimeText()));
}

void frmMainForm::mnuDate_Click() {
    txtClientArea->InsertCheckingMemory(services.CurrentDateText());
}

void frmMainForm::mnuTime_Click() {
    txtClientArea->InsertCheckingMemory(services.CurrentTimeText());
}

void frmMainForm::mnuHorizontalLine_Click() {
    txtClientArea->InsertCheckingMemory(RulerLine);
}

void frmMainForm::mnuHTMLComment_Click() {
    txtClientArea->InsertCheckingMemory(HtmlComment);
    const qsizetype caret = std::abs(txtClientArea->SelStart() - HtmlCommentCaretBack);
    txtClientArea->SetSelection(caret, caret);
}
