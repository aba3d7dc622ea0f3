#pragma once

#include <QString>

// How a path is kept in the settings store, whose file holds text only: a path that holds
// bytes that are not UTF-8 (NativePath) is kept as "file://" and its percent-encoded bytes, a
// file address; every other path is kept as it is. The stored paths are full paths, which
// start with "/", so a stored address is never an ordinary path.

// The text to store for the path.
QString StoredFormOf(const QString& path);

// The path that the stored text holds: the address turned back into the path's bytes, when it
// is exactly what StoredFormOf makes of such a path; otherwise the text itself.
QString PathFromStoredForm(const QString& stored);
