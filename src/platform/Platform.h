#pragma once

#include "platform/Progress.h"

#include <QString>

#include <memory>

class CommonDialog;

// The desktop services the editor calls. QtPlatform serves them from Qt; tests use a fake that
// answers from a script and records what was shown.
class Platform {
public:
    virtual ~Platform() = default;

    // A modal message box. style = buttons (0 OK, 3 Yes/No/Cancel, 4 Yes/No) + icon (16 stop,
    // 32 question, 48 exclamation, 64 information), + 256 to make the second button the
    // default. Returns 1 OK, 2 Cancel, 6 Yes or 7 No.
    // The text may hold CR LF pairs.
    virtual int ShowMessage(const QString& text, const QString& title, int style) = 0;

    // The common dialogs; see CommonDialog for what each reads and sets.
    virtual void ShowOpen(CommonDialog& dialog) = 0;
    virtual void ShowSave(CommonDialog& dialog) = 0;
    virtual bool ShowColor(CommonDialog& dialog) = 0;
    virtual bool ShowFont(CommonDialog& dialog) = 0;

    // A progress window over the editor's windows for long work, until the object returned is
    // destroyed: a label, a bar from 0 to total and, where the work can stop, a Cancel button.
    // It appears only once the work looks like taking more than about a second; until then,
    // and while it is up, nothing the user does reaches the windows below it.
    virtual std::unique_ptr<ProgressShown> ShowProgress(const QString& title, const QString& label,
                                                        qint64 total, bool cancellable) = 0;

    // The clipboard, plain text only.
    virtual void ClearClipboard() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // Another program's text is sent whole, and may be too large for the memory left: it then
    // throws std::bad_alloc.
    virtual QString GetClipboardText() = 0;
    // Whether the clipboard's text is not empty; a text too large to read is not empty.
    virtual bool ClipboardHasText() = 0;

    // Case mapping and the clock's default texts.
    virtual QString LowerCase(const QString& text) = 0;
    virtual QString UpperCase(const QString& text) = 0;
    virtual QString CurrentDateText() = 0;
    virtual QString CurrentTimeText() = 0;

    // Sends keystrokes ("^Z" is Ctrl+Z) to the focused widget without waiting.
    virtual void SendKeystrokes(const QString& keys) = 0;

    // Hands an address (mailto:, https:) to the desktop; the result is ignored.
    virtual void OpenAddress(const QString& address) = 0;

    // The folder that holds the program file.
    virtual QString ProgramFolder() = 0;
};
