/*
 * Keeps one folder in the settings store, converting it on the way in and back on the way out; the
 * object holds no copy.
 */
#include "files/LastFolder.h"

#include "files/StoredPath.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

LastFolder::LastFolder(SettingsStore& settings) : store(settings) {}

QString LastFolder::Remember(const QString& folder) {
    const QString stored = StoredFormOf(folder);
    store.WriteSetting(Settings::Application, Settings::FolderName, Settings::Folder, stored);
    // Read back rather than returned directly, with the value just written as fallback.
    return PathFromStoredForm(
        store.ReadSetting(Settings::Application, Settings::FolderName, Settings::Folder, stored));
}

QString LastFolder::Kept() const {
    return PathFromStoredForm(
        store.ReadSetting(Settings::Application, Settings::FolderName, Settings::Folder));
}

void LastFolder::Forget() {
    store.EraseSettings(Settings::Application, Settings::FolderName);
}
