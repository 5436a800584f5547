// The input vocabulary shared by the window system, which produces these
// numbers, and the program's handlers, which read them: virtual-key codes,
// button numbers and modifier bits. Letters and main-keyboard digits use their
// upper-case ASCII code; keypad digits use kKeyNumpad0 + digit.
#pragma once

namespace platform::input {

// Virtual-key codes.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyPageUp = 33;
inline constexpr int kKeyPageDown = 34;
inline constexpr int kKeyEnd = 35;
inline constexpr int kKeyHome = 36;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyNumpad0 = 96;
inline constexpr int kKeyF1 = 112;  // F1 to F12 follow one by one
inline constexpr int kKeyF2 = kKeyF1 + 1;
inline constexpr int kKeyF3 = kKeyF1 + 2;
inline constexpr int kKeyF4 = kKeyF1 + 3;
inline constexpr int kKeyF5 = kKeyF1 + 4;
inline constexpr int kKeyF6 = kKeyF1 + 5;
inline constexpr int kKeyF7 = kKeyF1 + 6;
inline constexpr int kKeyF8 = kKeyF1 + 7;
inline constexpr int kKeyF9 = kKeyF1 + 8;
inline constexpr int kKeyF10 = kKeyF1 + 9;
inline constexpr int kKeyF11 = kKeyF1 + 10;
inline constexpr int kKeyF12 = kKeyF1 + 11;
// Main-keyboard punctuation, by the character the key types.
inline constexpr int kKeyComma = 188;
inline constexpr int kKeyMinus = 189;
inline constexpr int kKeyPeriod = 190;
inline constexpr int kKeySlash = 191;

// Modifier bits; a handler's shift argument is their sum.
inline constexpr int kShiftBit = 1;
inline constexpr int kCtrlBit = 2;
inline constexpr int kAltBit = 4;

// Button numbers.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

}  // namespace platform::input
