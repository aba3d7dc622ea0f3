#include "platform/NativePath.h"

namespace {

constexpr char16_t FirstKeptByte = 0xDC80;
constexpr char16_t LastKeptByte = 0xDCFF;

// A kept byte is a lone surrogate: the low half of a pair (an emoji such as U+1F4A9 ends in
// U+DCA9) is part of a character.
bool IsKeptByteAt(QStringView path, qsizetype i) {
    const char16_t c = path[i].unicode();
    return c >= FirstKeptByte && c <= LastKeptByte && !(i > 0 && path[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at bytes[i], or 0 when the byte there starts none.
qsizetype Utf8SequenceAt(QByteArrayView bytes, qsizetype i) {
    const auto byte = [&](qsizetype k) { return uchar(bytes[k]); };
    const uchar lead = byte(i);
    qsizetype length = 0;
    uchar min = 0x80, max = 0xBF; // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            min = 0xA0; // overlong
        else if (lead == 0xED)
            max = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            min = 0x90; // overlong
        else if (lead == 0xF4)
            max = 0x8F; // beyond U+10FFFF
    } else
        return 0;
    if (i + length > bytes.size() || byte(i + 1) < min || byte(i + 1) > max)
        return 0;
    for (qsizetype k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

} // namespace

QString PathFromNative(QByteArrayView bytes) {
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString path;
    path.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = Utf8SequenceAt(bytes, i);
        if (length == 0) {
            path.append(QChar(char16_t(0xDC00 + uchar(bytes[i]))));
            ++i;
        } else {
            path.append(QString::fromUtf8(bytes.sliced(i, length)));
            i += length;
        }
    }
    return path;
}

QByteArray NativePath(const QString& path) {
    if (!HoldsStrayBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !IsKeptByteAt(path, i))
            continue;
        bytes.append(QStringView(path).sliced(runStart, i - runStart).toUtf8());
        if (i < path.size())
            bytes.append(char(path[i].unicode() - 0xDC00));
        runStart = i + 1;
    }
    return bytes;
}

bool HoldsStrayBytes(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i)
        if (IsKeptByteAt(path, i))
            return true;
    return false;
}

QString DisplayablePath(const QString& path) {
    QString shown = path;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (IsKeptByteAt(path, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}
