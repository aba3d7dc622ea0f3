/*
 * Holds the section and key strings under which values are stored. They are part of the file's
 * format: after a change to one, values saved under the old string are no longer found and readers
 * get their defaults.
 */
#pragma once

#include <QString>

// The names under which the editor keeps what it remembers between runs.
namespace Settings {
inline const QString Application = QStringLiteral("Tyloran");

inline const QString FolderName = QStringLiteral("FolderName");
inline const QString Folder = QStringLiteral("Folder");

inline const QString MRUFiles = QStringLiteral("MRUFiles");
// Builds the key for a numbered slot: 3 gives "MRU3". The number is not checked, so callers keep
// to their own range.
inline QString MRUKey(int slot) {
    return QStringLiteral("MRU") + QString::number(slot);
}

inline const QString WindowState = QStringLiteral("WindowState");
inline const QString State = QStringLiteral("State");
inline const QString Width = QStringLiteral("Width");
inline const QString Height = QStringLiteral("Height");
inline const QString Left = QStringLiteral("Left");
inline const QString Top = QStringLiteral("Top");

inline const QString Font = QStringLiteral("Font");
inline const QString Face = QStringLiteral("Face");
inline const QString Size = QStringLiteral("Size");

inline const QString Color = QStringLiteral("Color");
inline const QString Back = QStringLiteral("Back");
inline const QString Fore = QStringLiteral("Fore");
} // namespace Settings
