#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The CRC-32 of zlib and PNG, which frames each batch of a recovery record so that a torn or
// damaged batch is told from a whole one.
quint32 Crc32(QByteArrayView bytes, quint32 crc = 0);
