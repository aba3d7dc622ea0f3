#pragma once

#include <QClipboard>
#include <QString>

// The clipboard's plain text, or the primary selection's. Another program sends its text whole
// when asked, and it may be too large for the memory left: the read then throws
// std::bad_alloc. Qt's X11 transfer that failed so leaves the sender's transfer unfinished, and
// a second request waits ten seconds for nothing; so that every paste of it says so, the same
// text is not asked for again, but throws at once, until the clipboard changes.
QString ClipboardText(QClipboard::Mode mode = QClipboard::Clipboard);

// Whether the clipboard's text is not empty; a text too large to read is not empty.
bool ClipboardHasText(QClipboard::Mode mode = QClipboard::Clipboard);
