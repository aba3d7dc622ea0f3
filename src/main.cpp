#include "BuildInfo.h"
#include "app/CommandLine.h"
#include "app/frmMainForm.h"
#include "platform/PaintThreads.h"
#include "platform/QtPlatform.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a plugin error when there is no display; say plainly what is missing.
bool HasGraphicalSession() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[]) {
    if (!HasGraphicalSession()) {
        std::fputs(
            "tyloran: needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
            stderr);
        return 1;
    }
    // A save past the user's file-size limit must fail with a message, not end the editor.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication::setOrganizationName(QStringLiteral("Tyloran"));
    QApplication::setApplicationName(QStringLiteral("Tyloran"));
    QApplication::setApplicationVersion(QStringLiteral(TYLORAN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.tyloran.Tyloran"));
    QApplication app(argc, argv);
    KeepPaintThread();

    SettingsStore store;
    QtPlatform platform;
    frmMainForm window(store, platform);
    // QApplication has taken its own options out of argv by now, as arguments() has.
    window.CommandLine = CommandLineOf(argc, argv);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     &frmMainForm::CommitSessionData);
    window.Form_Load();
    window.show();
    QTimer::singleShot(0, &window, &frmMainForm::OfferLeftBehind);
    return QApplication::exec();
}
