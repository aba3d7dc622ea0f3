#pragma once

#include <QString>

// What lies at the settings file's path. Only a regular file, a link that leads to one, or
// nothing yet (the first write creates a regular file) may be read and written: opening a FIFO
// waits for a writer for ever, and saving over a device node or a folder replaces it.
struct SettingsFileType {
    bool Usable = false;
    // "regular file", "link to a regular file", "missing", "FIFO", "link to a character
    // device", "dangling link"...: for the one line that says why the file is left alone.
    QString Description;
};

// Looks at the path itself first, then at what a link leads to; never opens the file.
SettingsFileType SettingsFileTypeOf(const QString& path);
