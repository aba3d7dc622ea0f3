#pragma once

#include "platform/CommonDialog.h"
#include "platform/Platform.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>
#include <optional>

// Platform services for tests. Message boxes and dialogs are answered from a script queued
// before the command runs; every box and dialog shown is recorded. A box or dialog that the
// script does not expect fails the running test.
class FakePlatform : public Platform {
public:
    struct Message {
        QString Text;
        QString Title;
        int Style = 0;
        int Answer = 0;
    };
    struct FileDialogShown {
        bool Save = false;
        QString Filter;
        int Flags = 0;
        QString InitDir;
        QString DialogTitle;
    };

    // Expects a message box with this title and answers it.
    void ExpectMessage(const QString& title, int answer);
    // Answers the next open or save dialog with this full path; an empty path cancels.
    void ExpectFileDialog(const QString& path);
    // Answers the next colour dialog; nullopt cancels.
    void ExpectColorDialog(std::optional<qint32> colorValue);
    struct FontChoice {
        QString Name;
        float Size = 0;
    };
    // Answers the next font dialog; nullopt cancels.
    void ExpectFontDialog(std::optional<FontChoice> font);

    // A progress window shown, and what it was told.
    struct ProgressRecord {
        QString Title;
        QString Label;
        qint64 Total = 0;
        bool Cancellable = false;
        QList<qint64> Advances; // the units done, at each report
        bool Ended = false;     // the window is gone
    };
    // The next progress window's user cancels it at its report numbered `advances` (from 1),
    // and at every report after.
    void CancelProgressAt(int advances) { cancelAt = advances; }
    // Runs at each report to a progress window, with its number (from 1): what the user or a
    // timer does while the work runs.
    std::function<void(int advance)> DuringProgress;

    // Whether every scripted answer was used.
    bool ScriptDone() const;
    // The last message box shown, or one whose text says that none was.
    Message LastMessage() const;

    QList<Message> Messages;
    QList<FileDialogShown> FileDialogs;
    QStringList AddressesOpened;
    QStringList KeystrokesSent;
    QList<ProgressRecord> Progresses;
    int ColorDialogsShown = 0;
    int FontDialogsShown = 0;
    QString Clipboard;
    // The clipboard holds a text too large to fetch: getting it throws std::bad_alloc.
    bool ClipboardTooLarge = false;
    // The next message box, recorded, runs out of memory as it is built: it throws
    // std::bad_alloc.
    bool NextMessageRunsOutOfMemory = false;
    QString DateText = QStringLiteral("22/12/2026");
    QString TimeText = QStringLiteral("13:45:07");
    QString ProgramFolderPath = QStringLiteral("/opt/tyloran/bin");

    int ShowMessage(const QString& text, const QString& title, int style) override;
    void ShowOpen(CommonDialog& dialog) override;
    void ShowSave(CommonDialog& dialog) override;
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
    void SendKeystrokes(const QString& keys) override;
    void OpenAddress(const QString& address) override;
    QString ProgramFolder() override;

private:
    friend class FakeProgress;
    void ShowFileDialog(CommonDialog& dialog, bool save);

    struct ScriptedMessage {
        QString Title;
        int Answer = 0;
    };
    QQueue<ScriptedMessage> messageScript;
    QQueue<QString> fileScript;
    QQueue<std::optional<qint32>> colorScript;
    QQueue<std::optional<FontChoice>> fontScript;
    int cancelAt = 0;
    // Whether a progress window is up: a message box or a dialog must not come over it.
    bool progressShown = false;
};
