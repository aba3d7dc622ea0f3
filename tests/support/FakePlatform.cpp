/*
 * Plays the user and the desktop for a test: each Expect call queues an answer, and the matching
 * Show call records or counts the request and takes the next answer from the queue for its kind.
 * The four queues are separate, so answers keep their order within a kind only. Progress windows
 * need no script; each FakeProgress writes to its own record in Progresses. An unexpected box
 * fails the test but still gets an answer.
 */
#include "FakePlatform.h"

#include "platform/QtPlatform.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include <new>
#include <utility>

namespace {
// qFail marks the test as failed and by default returns here, so each caller goes on and must
// still leave with a usable result. The file and line it reports are this helper's; the text in
// what tells the boxes apart.
void FailUnexpected(const QString& what) {
    QTest::qFail(qPrintable(QStringLiteral("unexpected ") + what), __FILE__, __LINE__);
}

// A box or dialog waits for the user, who must see the normal pointer over it.
void FailUnderBusyCursor(const QString& what) {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (cursor && cursor->shape() == Qt::WaitCursor)
        FailUnexpected(QStringLiteral("busy cursor over ") + what);
}
} // namespace

class FakeProgress final : public ProgressShown {
public:
    // Keeps an index rather than a reference to the record, because a later append to Progresses
    // may move the records.
    FakeProgress(FakePlatform& platform, qsizetype index, int cancelAt)
        : platform(platform), index(index), cancelAt(cancelAt) {
        platform.progressShown = true;
    }
    ~FakeProgress() override {
        platform.Progresses[index].Ended = true;
        platform.progressShown = false;
    }
    FakeProgress(const FakeProgress&) = delete;
    FakeProgress& operator=(const FakeProgress&) = delete;

    bool Advance(qint64 done) override {
        QList<qint64>& advances = platform.Progresses[index].Advances;
        advances.append(done);
        const int advance = int(advances.size());
        // The report is already recorded, and the window still counts as shown, so a message box
        // raised from here fails the test.
        if (platform.DuringProgress)
            platform.DuringProgress(advance);
        // With cancelAt 3, reports 1 and 2 return true, and 3 and later return false; 0 means no
        // cancelling.
        return cancelAt == 0 || advance < cancelAt;
    }

private:
    FakePlatform& platform;
    qsizetype index;
    int cancelAt;
};

void FakePlatform::ExpectMessage(const QString& title, int answer) {
    messageScript.enqueue({title, answer});
}

void FakePlatform::ExpectFileDialog(const QString& path) {
    fileScript.enqueue(path);
}

void FakePlatform::ExpectColorDialog(std::optional<qint32> colorValue) {
    colorScript.enqueue(colorValue);
}

void FakePlatform::ExpectFontDialog(std::optional<FontChoice> font) {
    fontScript.enqueue(font);
}

bool FakePlatform::ScriptDone() const {
    return messageScript.isEmpty() && fileScript.isEmpty() && colorScript.isEmpty() &&
           fontScript.isEmpty();
}

FakePlatform::Message FakePlatform::LastMessage() const {
    return Messages.isEmpty() ? Message{QStringLiteral("<no message>"), QString(), 0, 0}
                              : Messages.last();
}

int FakePlatform::ShowMessage(const QString& text, const QString& title, int style) {
    if (progressShown)
        FailUnexpected(QStringLiteral("message box \"%1\" over a progress window").arg(title));
    FailUnderBusyCursor(QStringLiteral("message box \"%1\"").arg(title));
    if (messageScript.isEmpty()) {
        Messages.append({text, title, style, 0});
        FailUnexpected(QStringLiteral("message box \"%1\": %2").arg(title, text));
        return 0;
    }
    const ScriptedMessage expected = messageScript.dequeue();
    // A wrong title still uses up its entry and gives that entry's answer, so one extra box puts
    // the later ones out of step too.
    if (expected.Title != title)
        FailUnexpected(QStringLiteral("message box \"%1\" (expected \"%2\"): %3")
                           .arg(title, expected.Title, text));
    Messages.append({text, title, style, expected.Answer});
    // Throws only after the box is recorded and its answer consumed, so ScriptDone and LastMessage
    // count it as shown.
    if (std::exchange(NextMessageRunsOutOfMemory, false))
        throw std::bad_alloc();
    return expected.Answer;
}

void FakePlatform::ShowFileDialog(CommonDialog& dialog, bool save) {
    FileDialogs.append({save, dialog.Filter, dialog.Flags, dialog.InitDir, dialog.DialogTitle});
    FailUnderBusyCursor(save ? QStringLiteral("save dialog") : QStringLiteral("open dialog"));
    if (fileScript.isEmpty()) {
        FailUnexpected(save ? QStringLiteral("save dialog") : QStringLiteral("open dialog"));
        dialog.FileName.clear();
        dialog.FileTitle.clear();
        return;
    }
    const QString path = fileScript.dequeue();
    dialog.FileName = path;
    dialog.FileTitle = path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

void FakePlatform::ShowOpen(CommonDialog& dialog) {
    ShowFileDialog(dialog, false);
}

void FakePlatform::ShowSave(CommonDialog& dialog) {
    ShowFileDialog(dialog, true);
}

std::unique_ptr<ProgressShown> FakePlatform::ShowProgress(const QString& title,
                                                          const QString& label, qint64 total,
                                                          bool cancellable) {
    if (progressShown)
        FailUnexpected(QStringLiteral("progress window \"%1\" over another").arg(title));
    // The record must be appended first, as the window takes the last index. The cancel point is
    // spent on this window, so the next one is not cancelled unless it is set again.
    Progresses.append({title, label, total, cancellable, {}, false});
    return std::make_unique<FakeProgress>(*this, Progresses.size() - 1, std::exchange(cancelAt, 0));
}

bool FakePlatform::ShowColor(CommonDialog& dialog) {
    ++ColorDialogsShown;
    if (colorScript.isEmpty()) {
        FailUnexpected(QStringLiteral("colour dialog"));
        return false;
    }
    const std::optional<qint32> chosen = colorScript.dequeue();
    // An empty optional is a scripted cancel, unlike an empty queue: it leaves Color as it was and
    // does not fail the test.
    if (!chosen)
        return false;
    dialog.Color = *chosen;
    return true;
}

bool FakePlatform::ShowFont(CommonDialog& dialog) {
    ++FontDialogsShown;
    if (fontScript.isEmpty()) {
        FailUnexpected(QStringLiteral("font dialog"));
        return false;
    }
    const std::optional<FontChoice> chosen = fontScript.dequeue();
    if (!chosen)
        return false;
    dialog.FontName = chosen->Name;
    dialog.FontSize = chosen->Size;
    return true;
}

void FakePlatform::ClearClipboard() {
    Clipboard.clear();
}

void FakePlatform::SetClipboardText(const QString& text) {
    Clipboard = text;
}

QString FakePlatform::GetClipboardText() {
    if (ClipboardTooLarge)
        throw std::bad_alloc();
    return Clipboard;
}

bool FakePlatform::ClipboardHasText() {
    // A text too large still counts as present, so that the caller goes on to fetch it and meets
    // the std::bad_alloc.
    return ClipboardTooLarge || !Clipboard.isEmpty();
}

QString FakePlatform::LowerCase(const QString& text) {
    return QtPlatform().LowerCase(text);
}

QString FakePlatform::UpperCase(const QString& text) {
    return QtPlatform().UpperCase(text);
}

QString FakePlatform::CurrentDateText() {
    return DateText;
}

QString FakePlatform::CurrentTimeText() {
    return TimeText;
}

void FakePlatform::SendKeystrokes(const QString& keys) {
    // Recorded, and posted to the focused widget as the real platform does.
    KeystrokesSent.append(keys);
    QtPlatform().SendKeystrokes(keys);
}

void FakePlatform::OpenAddress(const QString& address) {
    AddressesOpened.append(address);
}

QString FakePlatform::ProgramFolder() {
    return ProgramFolderPath;
}
