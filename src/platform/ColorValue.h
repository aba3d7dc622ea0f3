#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

// A colour value is a signed 32-bit number: an RGB colour 0x00BBGGRR, or a reference to a
// desktop colour, 0x80000000 plus a system-colour index, which follows the desktop's palette.
namespace SystemColor {
constexpr int InactiveTitleBar = 3;
constexpr int WindowBackground = 5;
constexpr int WindowText = 8;
constexpr int ButtonFace = 15;
constexpr int ButtonText = 18;
constexpr int Light3D = 22;
} // namespace SystemColor

constexpr qint32 SystemColorValue(int index) {
    return qint32(0x80000000u | quint32(index));
}
constexpr bool IsSystemColorValue(qint32 value) {
    return (quint32(value) & 0x80000000u) != 0;
}
constexpr int SystemColorIndex(qint32 value) {
    return int(quint32(value) & 0xFFu);
}

// The colour a value shows under the given palette. A reference the palette has no role for
// shows as the window text colour; an RGB value ignores the palette.
QColor ColorFromValue(qint32 value, const QPalette& palette);

// The RGB colour value (0x00BBGGRR) of a colour; its alpha is dropped.
qint32 ValueFromColor(const QColor& color);

// Whether a value is one that the store may hold: an RGB colour, or a reference to a known
// desktop colour.
bool IsValidColorValue(qint32 value);
