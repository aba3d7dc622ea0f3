#pragma once

#include <QString>

// Paths as the document commands take them apart. Paths use "/"; a backslash is an ordinary
// character of a file name.

// The file's name: the part after the last "/"; the whole path when it holds none.
QString FileTitleOf(const QString& path);

// The folder that holds the file: the path up to, not including, its last "/"; "/" for a file
// in the root folder, and empty for a bare name.
QString FolderOf(const QString& path);

// The caption of recent-files item slot (0 to 3): "&" and the item's number, a blank and the
// path, whose middle gives way to "... " when it is longer than 30 characters. A byte that is
// not UTF-8 shows as U+FFFD.
QString RecentFileCaption(int slot, const QString& path);
