#pragma once

#include <QString>

// The message of the error path that Search and Replace All share.
inline QString SearchErrorText() {
    return QStringLiteral("An error ocurred while searching. Inform the developer with details.");
}
inline QString SearchErrorTitle() {
    return QStringLiteral("Error Searching");
}
