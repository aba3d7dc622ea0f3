/*
 * Reads text through Qt's clipboard and remembers, per mode, a read that ran out of memory, so
 * that later reads throw at once; the clipboard's change signal clears the mark. ClipboardHasText
 * goes through the same read, so it can set the mark too.
 */
#include "platform/ClipboardText.h"

#include <QGuiApplication>
#include <QMimeData>

#include <new>

namespace {

int IndexOf(QClipboard::Mode mode) {
    return mode == QClipboard::Selection ? 1 : 0;
}

// Per mode, whether the text the clipboard holds now could not be read.
bool& TooLarge(QClipboard::Mode mode) {
    static bool tooLarge[2] = {false, false};
    static const bool watching = [] {
        // Connected once, on the first call, which therefore needs the application object to exist
        // already.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, qApp,
                         [](QClipboard::Mode changed) { tooLarge[IndexOf(changed)] = false; });
        return true;
    }();
    Q_UNUSED(watching);
    return tooLarge[IndexOf(mode)];
}

} // namespace

QString ClipboardText(QClipboard::Mode mode) {
    bool& tooLarge = TooLarge(mode);
    if (tooLarge)
        throw std::bad_alloc();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data || !data->hasText())
        return QString();
    try {
        return data->text();
    } catch (const std::bad_alloc&) {
        tooLarge = true;
        throw;
    }
}

bool ClipboardHasText(QClipboard::Mode mode) {
    try {
        return !ClipboardText(mode).isEmpty();
    } catch (const std::bad_alloc&) {
        return true;
    }
}
