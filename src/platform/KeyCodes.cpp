/*
 * Translates Qt's keys and modifiers into the codes and bits that key-down handlers compare.
 * Ranges that map by arithmetic or stand unchanged come first; other keys go through the table,
 * and one found nowhere gives 0.
 */
#include "platform/KeyCodes.h"

#include <algorithm>
#include <iterator>

namespace {
struct NamedKey {
    int QtKey;
    int Code;
};
// The keys beside letters, digits and function keys that have a code of their own.
constexpr NamedKey NamedKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},      {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36},     {Qt::Key_Left, 37},    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46},
};
} // namespace

int VirtualKeyCode(int qtKey) {
    // F3 gives 112 + 2 = 114, and F24 gives 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    // Qt numbers these keys by their ASCII character, so A is already 65 and 0 is 48.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    const auto named = std::find_if(std::begin(NamedKeys), std::end(NamedKeys),
                                    [qtKey](const NamedKey& key) { return key.QtKey == qtKey; });
    return named != std::end(NamedKeys) ? named->Code : 0;
}

int ShiftState(Qt::KeyboardModifiers modifiers) {
    // The bits combine: Ctrl+Shift gives 3. Other modifiers, such as Meta, are left out.
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= 1;
    if (modifiers & Qt::ControlModifier)
        state |= 2;
    if (modifiers & Qt::AltModifier)
        state |= 4;
    return state;
}
