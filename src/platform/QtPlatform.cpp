#include "platform/QtPlatform.h"

#include "platform/ClipboardText.h"
#include "platform/ColorValue.h"
#include "platform/CommonDialog.h"
#include "platform/EditorFont.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMainWindow>
#include <QMimeData>
#include <QProgressDialog>
#include <QTime>
#include <QUrl>

#include <algorithm>

namespace {

QWidget* Owner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Right after a dialog closes no window is active yet: a box asked then still belongs over
    // the main window rather than wherever the window manager puts it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    return nullptr;
}

// QProgressDialog's own cancel hides it at once, which would let input reach the windows below
// while the work runs on to its next report; here a cancel, the Cancel button's, Esc's or the
// window manager's, is only noted, and the window stays up until the work has stopped.
class ProgressDialog final : public QProgressDialog {
public:
    ProgressDialog(const QString& label, bool cancellable, QWidget* owner)
        : QProgressDialog(label, cancellable ? QStringLiteral("Cancel") : QString(), 0, Scale,
                          owner),
          cancellable(cancellable) {
        disconnect(this, &QProgressDialog::canceled, this, nullptr);
        connect(this, &QProgressDialog::canceled, this, [this] { cancelled = this->cancellable; });
    }

    static constexpr int Scale = 1000;
    bool Cancelled() const { return cancelled; }

protected:
    void reject() override { Q_EMIT canceled(); }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        Q_EMIT canceled();
    }

private:
    const bool cancellable;
    bool cancelled = false;
};

class ProgressWindow final : public ProgressShown {
public:
    ProgressWindow(const QString& title, const QString& label, qint64 total, bool cancellable,
                   QWidget* owner)
        : dialog(label, cancellable, owner), total(total) {
        dialog.setWindowTitle(title);
        // Modal to the editor's windows only, so that no key or click reaches the text while
        // the work reads or writes it; the dialog's reports keep them painted.
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(1000);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        if (total <= 0)
            dialog.setRange(0, 0);
        dialog.setValue(0);
    }
    ~ProgressWindow() override {
        if (normalPointer)
            QGuiApplication::restoreOverrideCursor();
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    bool Advance(qint64 done) override {
        // Each report draws the window, and what it uncovered: more often than the eye follows
        // would slow the work down.
        if (sinceDrawn.isValid() && sinceDrawn.elapsed() < DrawingPause)
            return !dialog.Cancelled();
        sinceDrawn.start();
        if (total > 0)
            dialog.setValue(
                int(std::clamp<qint64>(done, 0, total) * ProgressDialog::Scale / total));
        else
            dialog.setValue(0);
        // The work keeps the busy pointer over the windows below; the dialog's button needs
        // the normal one.
        if (!normalPointer && dialog.isVisible()) {
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            normalPointer = true;
        }
        return !dialog.Cancelled();
    }

private:
    static constexpr qint64 DrawingPause = 20; // milliseconds
    ProgressDialog dialog;
    const qint64 total;
    QElapsedTimer sinceDrawn;
    bool normalPointer = false;
};

QFileDialog::Options OptionsOf(const CommonDialog& dialog) {
    QFileDialog::Options options;
    if (!(dialog.Flags & CommonDialog::OverwritePrompt))
        options |= QFileDialog::DontConfirmOverwrite;
    return options;
}

void TakeChosenFile(CommonDialog& dialog, const QString& chosen) {
    dialog.FileName = chosen;
    dialog.FileTitle = chosen.isEmpty() ? QString() : QFileInfo(chosen).fileName();
}

QString TitleOr(const CommonDialog& dialog, const QString& fallback) {
    return dialog.DialogTitle.isEmpty() ? fallback : dialog.DialogTitle;
}

// QFileDialog::getOpenFileName or getSaveFileName.
using FileDialog = QString (*)(QWidget*, const QString&, const QString&, const QString&, QString*,
                               QFileDialog::Options);

void ShowFileDialog(CommonDialog& dialog, FileDialog show, const QString& defaultTitle) {
    const QStringList filters = CommonDialog::QtNameFilters(dialog.Filter);
    QString selected = filters.value(0);
    const QString chosen =
        show(Owner(), TitleOr(dialog, defaultTitle), CommonDialog::QtInitialFolder(dialog.InitDir),
             filters.join(QLatin1String(";;")), &selected, OptionsOf(dialog));
    TakeChosenFile(dialog, chosen);
}

} // namespace

int QtPlatform::ShowMessage(const QString& text, const QString& title, int style) {
    MessageBox box(text, title, style, Owner());
    box.exec();
    return box.Answer();
}

void QtPlatform::ShowOpen(CommonDialog& dialog) {
    // The dialog only returns existing files; FileMustExist needs nothing more.
    ShowFileDialog(dialog, QFileDialog::getOpenFileName, QStringLiteral("Open"));
}

void QtPlatform::ShowSave(CommonDialog& dialog) {
    ShowFileDialog(dialog, QFileDialog::getSaveFileName, QStringLiteral("Save"));
}

bool QtPlatform::ShowColor(CommonDialog& dialog) {
    const QColor initial = ColorFromValue(dialog.Color, QApplication::palette());
    const QColor chosen =
        QColorDialog::getColor(initial, Owner(), TitleOr(dialog, QStringLiteral("Color")));
    if (!chosen.isValid())
        return false;
    dialog.Color = ValueFromColor(chosen);
    return true;
}

bool QtPlatform::ShowFont(CommonDialog& dialog) {
    const QFont initial = ShownFont(EditorFont(dialog.FontName, dialog.FontSize));
    bool confirmed = false;
    const QFont chosen =
        QFontDialog::getFont(&confirmed, initial, Owner(), TitleOr(dialog, QStringLiteral("Font")));
    if (!confirmed)
        return false;
    dialog.FontName = chosen.family();
    dialog.FontSize = float(chosen.pointSizeF());
    return true;
}

std::unique_ptr<ProgressShown> QtPlatform::ShowProgress(const QString& title, const QString& label,
                                                        qint64 total, bool cancellable) {
    return std::make_unique<ProgressWindow>(title, label, total, cancellable, Owner());
}

void QtPlatform::ClearClipboard() {
    QGuiApplication::clipboard()->clear();
}

void QtPlatform::SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtPlatform::GetClipboardText() {
    return ClipboardText();
}

bool QtPlatform::ClipboardHasText() {
    return ::ClipboardHasText();
}

QString QtPlatform::LowerCase(const QString& text) {
    return text.toLower();
}

QString QtPlatform::UpperCase(const QString& text) {
    return text.toUpper();
}

QString QtPlatform::CurrentDateText() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

QString QtPlatform::CurrentTimeText() {
    // The locale's short time form with seconds added, as a clock shows it.
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s')))
        format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return QLocale::system().toString(QTime::currentTime(), format);
}

void QtPlatform::SendKeystrokes(const QString& keys) {
    QWidget* target = QApplication::focusWidget();
    if (!target || keys.isEmpty())
        return;
    Qt::KeyboardModifiers modifiers;
    qsizetype i = 0;
    for (; i < keys.size() - 1; ++i) {
        if (keys[i] == QLatin1Char('^'))
            modifiers |= Qt::ControlModifier;
        else if (keys[i] == QLatin1Char('+'))
            modifiers |= Qt::ShiftModifier;
        else if (keys[i] == QLatin1Char('%'))
            modifiers |= Qt::AltModifier;
        else
            break;
    }
    const QChar letter = keys[i].toUpper();
    const int key = letter.unicode();
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers,
                                                      modifiers ? QString() : QString(letter)));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

void QtPlatform::OpenAddress(const QString& address) {
    QDesktopServices::openUrl(QUrl(address));
}

QString QtPlatform::ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}
