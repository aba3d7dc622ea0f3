#pragma once

#include <QString>

class ClientTextArea;

// The text area's selected text with '\n' line breaks, as the search dialogs take it for a term.
QString SelectedTerm(const ClientTextArea& area);
