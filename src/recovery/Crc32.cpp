/*
 * Computes the reflected CRC-32 with polynomial 0xEDB88320, eight bytes per step through tables
 * built at compile time, then byte by byte for the remaining 0 to 7.
 */
#include "recovery/Crc32.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

// Eight tables, so that eight bytes are folded in per step: a record of hundreds of megabytes
// is checked at startup, before the window offers it back.
using Tables = std::array<std::array<quint32, 256>, 8>;

constexpr Tables MakeTables() {
    Tables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 crc = i;
        // The subtraction gives all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        tables[0][i] = crc;
    }
    // Table t holds the effect of a byte followed by t zero bytes, so the first of eight uses t[7]
    // and the last t[0].
    for (int t = 1; t < 8; ++t)
        for (quint32 i = 0; i < 256; ++i)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    return tables;
}

constexpr Tables CrcTables = MakeTables();

} // namespace

quint32 Crc32(QByteArrayView bytes, quint32 crc) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype size = bytes.size();
    // Undoes the final inversion, so an earlier result can be passed in to continue over the next
    // bytes.
    crc = ~crc;
    const auto& t = CrcTables;
    while (size >= 8) {
        quint32 low = 0;
        quint32 high = 0;
        std::memcpy(&low, data, 4);
        std::memcpy(&high, data + 4, 4);
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            low = qFromLittleEndian(low);
            high = qFromLittleEndian(high);
        }
        low ^= crc;
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
              t[4][low >> 24] ^ t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^
              t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
        data += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
    return ~crc;
}
