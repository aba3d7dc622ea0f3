#pragma once

#include "FakePlatform.h"
#include "NativeFiles.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>

#include <memory>

// A main window on a settings store in a temporary folder, with the fake platform; its
// recovery records and backup copies are kept in that folder too, so that no other test's
// leftovers are offered to it. Create one per test (in init()) so that every test starts from
// a fresh store.
class MainWindowHarness {
public:
    MainWindowHarness();
    ~MainWindowHarness();

    // Builds the window; runs its Load unless told not to.
    frmMainForm& Create(bool runLoad = true);
    // Closes and destroys the window, keeping the store (for a restart).
    void Destroy();

    // Closes the window and replaces the store with one that reads the settings file afresh,
    // as the next run would. QSettings keeps the values a process wrote and gives them back
    // without reading its file again, so the file is read under another name.
    void ReopenStore();

    QString SettingsFile() const;
    // A path inside the temporary folder.
    QString PathOf(const QString& name) const;
    // Writes bytes to a file inside the temporary folder and returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    // Writes such a file and loads it into the window; returns its path.
    QString LoadFile(const QString& name, const QByteArray& bytes);

    QTemporaryDir Folder;
    FakePlatform Platform;
    // The file system the window loads and saves through, when set before Create; the real
    // one otherwise.
    FileSystem* Files = nullptr;
    std::unique_ptr<SettingsStore> Store;
    std::unique_ptr<frmMainForm> Window;

    // The folders of the recovery records and the backup copies.
    QString StateFolder() const { return PathOf(QStringLiteral("state")); }
    QString CacheFolder() const { return PathOf(QStringLiteral("cache")); }

private:
    QString settingsFile; // the one Store reads and writes
    QByteArray keptState;
    QByteArray keptCache;
    int reopenings = 0;
};
