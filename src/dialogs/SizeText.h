#pragma once

#include <QString>
#include <QtGlobal>

// The size line of the Properties dialog for a file of the given length in bytes (length >= 0):
// "999 Bytes" below 1000 bytes, otherwise the length in kilobytes of 1024 bytes to two
// decimals, a half going to the even neighbour, with the byte count after it:
// "0.98 KB (1000 Bytes)". Plain digits, no grouping, no unit above KB.
QString SizeText(qint64 length);
