#pragma once

#include <QString>

class SettingsStore;

// The folder last used by the open and save dialogs, which the next one starts in. The settings
// store keeps it, so that it lasts from one run to the next.
class LastFolder {
public:
    // The store must outlive the folder.
    explicit LastFolder(SettingsStore& store);

    // Keeps folder as the last one. Returns the folder the dialogs start in from now on: the
    // one the store gives back, which is folder itself unless another value took its place.
    QString Remember(const QString& folder);
    // The folder kept; empty when none is.
    QString Kept() const;
    void Forget();

private:
    SettingsStore& store;
};
