#pragma once

#include <Qt>

// Key codes and shift states as key-down handlers see them: F3 is 114, A is 65;
// shift state 1 Shift, 2 Ctrl, 4 Alt.
constexpr int KeyCodeF3 = 114;

int VirtualKeyCode(int qtKey);
int ShiftState(Qt::KeyboardModifiers modifiers);
