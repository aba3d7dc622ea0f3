/*
 * Serves Platform through Qt: the file, colour and font dialogs run modally and write their result
 * into the CommonDialog passed in, and the class keeps no state between calls.
 */
#pragma once

#include "platform/Platform.h"

// The desktop services served by Qt: QMessageBox, QFileDialog, QColorDialog, QFontDialog,
// QProgressDialog, QClipboard, QLocale, posted key events and QDesktopServices.
class QtPlatform : public Platform {
public:
    int ShowMessage(const QString& text, const QString& title, int style) override;
    // A cancelled dialog leaves FileName and FileTitle empty.
    void ShowOpen(CommonDialog& dialog) override;
    void ShowSave(CommonDialog& dialog) override;
    // On cancel, returns false and leaves Color as it was.
    bool ShowColor(CommonDialog& dialog) override;
    bool ShowFont(CommonDialog& dialog) override;
    std::unique_ptr<ProgressShown> ShowProgress(const QString& title, const QString& label,
                                                qint64 total, bool cancellable) override;
    void ClearClipboard() override;
    void SetClipboardText(const QString& text) override;
    QString GetClipboardText() override;
    bool ClipboardHasText() override;
    QString LowerCase(const QString& text) override;
    QString UpperCase(const QString& text) override;
    QString CurrentDateText() override;
    QString CurrentTimeText() override;
    // The last character is the key; ^, + and % before it add Ctrl, Shift and Alt.
    void SendKeystrokes(const QString& keys) override;
    void OpenAddress(const QString& address) override;
    QString ProgramFolder() override;
};
