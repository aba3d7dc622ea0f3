#include "platform/NativePath.h"

namespace {

constexpr char16_t FirstKeptByte = 0xDC80;
constexpr char16_t LastKeptByte = 0xDCFF;

bool IsKeptByte(QChar c) {
    return c.unicode() >= FirstKeptByte && c.unicode() <= LastKeptByte;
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
        if (i < path.size() && !IsKeptByte(path[i]))
            continue;
        bytes.append(QStringView(path).sliced(runStart, i - runStart).toUtf8());
        if (i < path.size())
            bytes.append(char(path[i].unicode() - 0xDC00));
        runStart = i + 1;
    }
    return bytes;
}

bool HoldsStrayBytes(const QString& path) {
    for (const QChar c : path)
        if (IsKeptByte(c))
            return true;
    return false;
}

QString DisplayablePath(const QString& path) {
    QString shown = path;
    for (QChar& c : shown)
        if (IsKeptByte(c))
            c = QChar::ReplacementCharacter;
    return shown;
}
