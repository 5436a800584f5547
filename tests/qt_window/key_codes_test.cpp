/*
 * Checks the mapping from Qt's keys, mouse buttons and modifiers to the program's own input codes,
 * with no window or application object needed. Key presses run through one table whose rows pair a
 * KeyPress with the VirtualKey that virtualKeyOf must return; buttons and modifiers are checked by
 * direct calls. A code of 0 stands for a key or button that has no code.
 */
#include "platform/qt/key_codes.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/input_codes.h"

namespace {

using platform::qt::KeyPress;
using platform::qt::VirtualKey;
using namespace platform::input;

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
// Tells keypad keys from main ones. Keypad digits get codes counted up from kKeyNumpad0, while
// keypad Enter, Left and Home share the code of the main key.
constexpr auto kPad = Qt::KeypadModifier;
// X keysyms of the keys in the table.
constexpr std::uint32_t kXkB = 'b', kXk1 = '1', kXkExclam = '!', kXkAmpersand = '&';

// One row: name appears in failure messages, key is the press as Qt reports it, and expected is
// the code with its shift bits. The last two values in key are the X keysyms of the key without
// and with Shift, or 0 when there are none.
struct KeyCase {
  const char* name;
  KeyPress key;
  VirtualKey expected;
};

// A digit is found by its key, not by the character typed. On a US layout Shift+1 reaches Qt as
// Key_Exclam, and the keysym '1' gives the digit back; on a layout with shifted digits the '1' is
// the second keysym. Without keysyms, Key_Exclam counts as '1' only if Shift is held, and
// otherwise yields 0. Modifier bits are kept even when there is no code, so Shift itself gives {0,
// kShiftBit}.
const std::array kKeys{
    KeyCase{"B", {Qt::Key_B, kNone, kXkB, 'B'}, {'B', 0}},
    KeyCase{"Shift+B", {Qt::Key_B, kShift, kXkB, 'B'}, {'B', kShiftBit}},
    KeyCase{"Ctrl+B", {Qt::Key_B, kCtrl, kXkB, 'B'}, {'B', kCtrlBit}},
    KeyCase{"B without keysyms", {Qt::Key_B, kShift, 0, 0}, {'B', kShiftBit}},
    KeyCase{"Alt+Z", {Qt::Key_Z, Qt::AltModifier, 'z', 'Z'}, {'Z', kAltBit}},
    KeyCase{"1", {Qt::Key_1, kNone, kXk1, kXkExclam}, {'1', 0}},
    KeyCase{"Shift+1 (US)", {Qt::Key_Exclam, kShift, kXk1, kXkExclam}, {'1', kShiftBit}},
    KeyCase{"Shift+1 without keysyms", {Qt::Key_Exclam, kShift, 0, 0}, {'1', kShiftBit}},
    KeyCase{"Shift+0 without keysyms", {Qt::Key_ParenRight, kShift, 0, 0}, {'0', kShiftBit}},
    KeyCase{"1 on a layout with digits shifted",
            {Qt::Key_Ampersand, kNone, kXkAmpersand, kXk1},
            {'1', 0}},
    KeyCase{"! alone is no key", {Qt::Key_Exclam, kNone, 0, 0}, {0, 0}},
    KeyCase{"keypad 5", {Qt::Key_5, kPad, 0xffb5, 0xffb5}, {kKeyNumpad0 + 5, 0}},
    KeyCase{"keypad 0", {Qt::Key_0, kPad, 0xffb0, 0xffb0}, {kKeyNumpad0, 0}},
    KeyCase{
        "Shift+keypad 9", {Qt::Key_9, kPad | kShift, 0xffb9, 0xffb9}, {kKeyNumpad0 + 9, kShiftBit}},
    KeyCase{"Return", {Qt::Key_Return, kNone, 0xff0d, 0xff0d}, {kKeyEnter, 0}},
    KeyCase{"keypad Enter", {Qt::Key_Enter, kPad, 0xff8d, 0xff8d}, {kKeyEnter, 0}},
    KeyCase{"Shift+Enter", {Qt::Key_Return, kShift, 0xff0d, 0xff0d}, {kKeyEnter, kShiftBit}},
    KeyCase{"Escape", {Qt::Key_Escape, kNone, 0xff1b, 0xff1b}, {kKeyEscape, 0}},
    KeyCase{"Space", {Qt::Key_Space, kCtrl, ' ', ' '}, {kKeySpace, kCtrlBit}},
    KeyCase{"Left", {Qt::Key_Left, kNone, 0xff51, 0xff51}, {kKeyLeft, 0}},
    KeyCase{"Up", {Qt::Key_Up, kNone, 0xff52, 0xff52}, {kKeyUp, 0}},
    KeyCase{"Right", {Qt::Key_Right, kNone, 0xff53, 0xff53}, {kKeyRight, 0}},
    KeyCase{"Down", {Qt::Key_Down, kNone, 0xff54, 0xff54}, {kKeyDown, 0}},
    KeyCase{"Shift+Ctrl+Up",
            {Qt::Key_Up, kShift | kCtrl, 0xff52, 0xff52},
            {kKeyUp, kShiftBit | kCtrlBit}},
    KeyCase{"keypad Left", {Qt::Key_Left, kPad, 0xff96, 0xff96}, {kKeyLeft, 0}},
    KeyCase{"Shift itself has no code", {Qt::Key_Shift, kShift, 0xffe1, 0xffe1}, {0, kShiftBit}},
    KeyCase{"Tab", {Qt::Key_Tab, kNone, 0xff09, 0xff09}, {kKeyTab, 0}},
    KeyCase{"Shift+Tab", {Qt::Key_Backtab, kShift, 0xfe20, 0xfe20}, {kKeyTab, kShiftBit}},
    KeyCase{"F1", {Qt::Key_F1, kNone, 0xffbe, 0xffbe}, {kKeyF1, 0}},
    KeyCase{"Shift+F7", {Qt::Key_F7, kShift, 0xffc4, 0xffc4}, {kKeyF7, kShiftBit}},
    KeyCase{"F12", {Qt::Key_F12, kNone, 0xffc9, 0xffc9}, {kKeyF12, 0}},
    KeyCase{"F13 has no code", {Qt::Key_F13, kNone, 0xffca, 0xffca}, {0, 0}},
    KeyCase{"Home", {Qt::Key_Home, kNone, 0xff50, 0xff50}, {kKeyHome, 0}},
    KeyCase{"End", {Qt::Key_End, kNone, 0xff57, 0xff57}, {kKeyEnd, 0}},
    KeyCase{"Page Up", {Qt::Key_PageUp, kNone, 0xff55, 0xff55}, {kKeyPageUp, 0}},
    KeyCase{"Page Down", {Qt::Key_PageDown, kNone, 0xff56, 0xff56}, {kKeyPageDown, 0}},
    KeyCase{"keypad Home", {Qt::Key_Home, kPad, 0xff95, 0xff95}, {kKeyHome, 0}},
    KeyCase{"Ctrl+Left", {Qt::Key_Left, kCtrl, 0xff51, 0xff51}, {kKeyLeft, kCtrlBit}},
    KeyCase{"Backspace", {Qt::Key_Backspace, kNone, 0xff08, 0xff08}, {kKeyBackspace, 0}},
    KeyCase{"/", {Qt::Key_Slash, kNone, '/', '?'}, {kKeySlash, 0}},
    // A layout that types '/' with Shift+7 still reports the slash.
    KeyCase{"Shift+7 as / (German)", {Qt::Key_Slash, kShift, '7', '/'}, {kKeySlash, kShiftBit}},
    KeyCase{".", {Qt::Key_Period, kNone, '.', '>'}, {kKeyPeriod, 0}},
    KeyCase{",", {Qt::Key_Comma, kNone, ',', '<'}, {kKeyComma, 0}},
    KeyCase{"-", {Qt::Key_Minus, kNone, '-', '_'}, {kKeyMinus, 0}},
    KeyCase{"keypad / has no code", {Qt::Key_Slash, kPad, 0xffaf, 0xffaf}, {0, 0}},
    KeyCase{"keypad . has no code", {Qt::Key_Period, kPad, 0xffae, 0xffae}, {0, 0}},
};

TEST(KeyCodes, MapsTheKeyTable) {
  for (const auto& c : kKeys) {
    // EXPECT lets the loop go on after a failure, so the trace has to name the row.
    SCOPED_TRACE(c.name);
    const VirtualKey got = platform::qt::virtualKeyOf(c.key);
    EXPECT_EQ(got.code, c.expected.code);
    EXPECT_EQ(got.shift, c.expected.shift);
  }
}

TEST(KeyCodes, MapsButtonsOneEach) {
  EXPECT_EQ(platform::qt::buttonCodeOf(Qt::LeftButton), kLeftButton);
  EXPECT_EQ(platform::qt::buttonCodeOf(Qt::RightButton), kRightButton);
  EXPECT_EQ(platform::qt::buttonCodeOf(Qt::MiddleButton), kMiddleButton);
  // A button outside the three gives 0 and not another button's code.
  EXPECT_EQ(platform::qt::buttonCodeOf(Qt::BackButton), 0);
}

TEST(KeyCodes, MapsModifierBits) {
  EXPECT_EQ(platform::qt::modifierBits(kNone), 0);
  EXPECT_EQ(platform::qt::modifierBits(kShift | Qt::AltModifier), kShiftBit | kAltBit);
  // The keypad flag adds no bit of its own.
  EXPECT_EQ(platform::qt::modifierBits(kShift | kCtrl | Qt::AltModifier | kPad),
            kShiftBit | kCtrlBit | kAltBit);
}

}  // namespace
