/*
 * Qt separates the paragraphs of a selection with U+2029, which becomes '\n' here.
 */
#include "search/SelectedTerm.h"

#include "app/ClientTextArea.h"

QString SelectedTerm(const ClientTextArea& area) {
    QString selected = area.textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return selected;
}
