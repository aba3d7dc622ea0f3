#include "platform/ColorValue.h"

namespace {

struct SystemRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The desktop colours by their system index, as the palette names them.
bool RoleOf(int index, SystemRole& out) {
    using P = QPalette;
    switch (index) {
    case 0:
        out = {P::Active, P::Button};
        return true; // scroll bar
    case 1:
        out = {P::Active, P::Window};
        return true; // desktop
    case 2:
        out = {P::Active, P::Highlight};
        return true; // active title bar
    case SystemColor::InactiveTitleBar:
        // Palettes have no title-bar colours: the highlight stands in, as for the active one.
        out = {P::Inactive, P::Highlight};
        return true;
    case 4:
        out = {P::Active, P::Window};
        return true; // menu
    case SystemColor::WindowBackground:
        out = {P::Active, P::Base};
        return true;
    case 6:
        out = {P::Active, P::Shadow};
        return true; // window frame
    case 7:
        out = {P::Active, P::WindowText};
        return true; // menu text
    case SystemColor::WindowText:
        out = {P::Active, P::Text};
        return true;
    case 9:
        out = {P::Active, P::HighlightedText};
        return true; // title text
    case 10:
        out = {P::Active, P::Window};
        return true; // active border
    case 11:
        out = {P::Inactive, P::Window};
        return true; // inactive border
    case 12:
        out = {P::Active, P::Dark};
        return true; // application background
    case 13:
        out = {P::Active, P::Highlight};
        return true;
    case 14:
        out = {P::Active, P::HighlightedText};
        return true;
    case SystemColor::ButtonFace:
        out = {P::Active, P::Button};
        return true;
    case 16:
        out = {P::Active, P::Dark};
        return true; // button shadow
    case 17:
        out = {P::Disabled, P::Text};
        return true; // grey text
    case SystemColor::ButtonText:
        out = {P::Active, P::ButtonText};
        return true;
    case 19:
        out = {P::Inactive, P::WindowText};
        return true; // inactive title text
    case 20:
        out = {P::Active, P::Light};
        return true; // button highlight
    case 21:
        out = {P::Active, P::Shadow};
        return true; // 3-D dark shadow
    case SystemColor::Light3D:
        out = {P::Active, P::Midlight};
        return true;
    case 23:
        out = {P::Active, P::ToolTipText};
        return true;
    case 24:
        out = {P::Active, P::ToolTipBase};
        return true;
    default:
        return false;
    }
}

} // namespace

QColor ColorFromValue(qint32 value, const QPalette& palette) {
    if (IsSystemColorValue(value)) {
        SystemRole role{};
        if (!RoleOf(SystemColorIndex(value), role))
            role = {QPalette::Active, QPalette::Text};
        return palette.color(role.group, role.role);
    }
    const quint32 bgr = quint32(value);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

qint32 ValueFromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return qint32(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

bool IsValidColorValue(qint32 value) {
    SystemRole role{};
    if (IsSystemColorValue(value))
        return (quint32(value) & 0x7FFFFF00u) == 0 && RoleOf(SystemColorIndex(value), role);
    return (quint32(value) & 0xFF000000u) == 0;
}
