/*
 * Builds a settings store and a window around one temporary folder, and points the state and cache
 * variables of the whole process at it until the destructor puts the kept values back. Create must
 * come before LoadFile, which uses the window.
 */
#include "MainWindowHarness.h"

#include <QFile>

MainWindowHarness::MainWindowHarness()
    : settingsFile(Folder.path() + QStringLiteral("/config/Tyloran/Tyloran.conf")),
      keptState(qgetenv("XDG_STATE_HOME")), keptCache(qgetenv("XDG_CACHE_HOME")) {
    Store = std::make_unique<SettingsStore>(settingsFile);
    qputenv("XDG_STATE_HOME", QFile::encodeName(StateFolder()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(CacheFolder()));
}

MainWindowHarness::~MainWindowHarness() {
    // The window goes first, while its store, its folder and the redirected environment are still
    // there.
    Window.reset();
    qputenv("XDG_STATE_HOME", keptState);
    qputenv("XDG_CACHE_HOME", keptCache);
    RemoveTreeContent(Folder.path());
}

frmMainForm& MainWindowHarness::Create(bool runLoad) {
    Window = Files ? std::make_unique<frmMainForm>(*Store, Platform, *Files)
                   : std::make_unique<frmMainForm>(*Store, Platform);
    if (runLoad)
        Window->Form_Load();
    return *Window;
}

void MainWindowHarness::Destroy() {
    Window.reset();
}

void MainWindowHarness::ReopenStore() {
    // The window was built on the store being replaced, so it goes first; the caller must Create
    // another.
    Destroy();
    // Each reopening makes a new name, ending in .reread1 and then .reread1.reread2, so no earlier
    // one is reused.
    const QString reread = settingsFile + QStringLiteral(".reread%1").arg(++reopenings);
    QFile::copy(settingsFile, reread);
    settingsFile = reread;
    Store = std::make_unique<SettingsStore>(settingsFile);
}

QString MainWindowHarness::SettingsFile() const {
    return settingsFile;
}

QString MainWindowHarness::PathOf(const QString& name) const {
    return Folder.path() + QLatin1Char('/') + name;
}

QString MainWindowHarness::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = PathOf(name);
    WriteBytes(path, bytes);
    return path;
}

QString MainWindowHarness::LoadFile(const QString& name, const QByteArray& bytes) {
    const QString path = WriteFile(name, bytes);
    Window->LoadDocument(path, name);
    return path;
}
