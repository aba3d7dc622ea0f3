#pragma once

// Message-box styles and answers: style = button set + icon.
namespace MessageStyle {
constexpr int OkOnly = 0;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
// The second button (No of Yes/No and Yes/No/Cancel) is the default rather than the first.
constexpr int DefaultButton2 = 256;

constexpr int ButtonsOf(int style) {
    return style & 0x0F;
}
constexpr int IconOf(int style) {
    return style & 0x70;
}
constexpr bool SecondIsDefault(int style) {
    return (style & 0x300) == DefaultButton2;
}
} // namespace MessageStyle

namespace Answer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace Answer
