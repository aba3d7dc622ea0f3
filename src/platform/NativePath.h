#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Linux names files with bytes, not text. A path's text keeps each byte that is not part of
// valid UTF-8 as a lone surrogate, U+DC80 to U+DCFF, so that it turns back into the same bytes:
// NativePath(PathFromNative(b)) == b for every b. Valid UTF-8 is plain text, as Qt reads it.

// The bytes the system is given for the path.
QByteArray NativePath(const QString& path);
// The path's text for the bytes the system gave.
QString PathFromNative(QByteArrayView bytes);
// Whether the path holds bytes kept as lone surrogates, which Qt's own file classes would lose.
bool HoldsStrayBytes(const QString& path);
// The path as it can be shown: each kept byte as U+FFFD.
QString DisplayablePath(const QString& path);
