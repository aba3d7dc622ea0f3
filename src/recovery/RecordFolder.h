#pragma once

#include "files/PosixFile.h"

#include <QByteArray>
#include <QList>

// The folder of recovery records and the calls that keep other users and other editors off
// them.

// $XDG_STATE_HOME/Tyloran/recovery, or ~/.local/state/Tyloran/recovery; only an absolute
// $XDG_STATE_HOME counts, as the XDG rules say.
QByteArray DefaultRecoveryFolder();

// Opens the folder, making it and those above it (for the user alone) where missing. Throws a
// Failure when it is a link, not a folder or not the user's; a folder of the user's that others
// may enter is closed to them first.
FileDescriptor OpenPrivateFolder(const QByteArray& folder);

// Opens name in folder to read or to claim: only a file of the user's, never through a link.
// Closed (not open) when there is no such file.
FileDescriptor OpenOwnFile(int folder, const QByteArray& name, bool forWriting);

// Whether name in folder is still the file open as fd: a file removed or replaced after it was
// opened is not, and its lock says nothing of the name.
bool StillNamed(int folder, const QByteArray& name, int fd);

// The whole file; nothing when it cannot be read.
std::optional<QByteArray> ReadWhole(int fd);

// The names in the folder.
QList<QByteArray> FolderEntries(int folder);
