#pragma once

#include <QtGlobal>

// The memory, in bytes, the editor may still take: what the system has available, within the
// process's address-space limit. Negative when the limit is already reached.
qint64 AvailableMemory();
