#include "platform/qt/key_codes.h"

#include "platform/input_codes.h"

namespace platform::qt {
namespace {

using namespace platform::input;

// X keysyms of the Latin letters and the main-keyboard digits.
constexpr std::uint32_t kXkDigit0 = 0x30, kXkDigit9 = 0x39, kXkUpperA = 0x41, kXkUpperZ = 0x5a,
                        kXkLowerA = 0x61, kXkLowerZ = 0x7a;

// Returns the code of a letter or main-keyboard digit keysym, else 0.
int codeOfKeysym(std::uint32_t keysym) {
  if (keysym >= kXkLowerA && keysym <= kXkLowerZ) return static_cast<int>(keysym - 0x20);
  if (keysym >= kXkUpperA && keysym <= kXkUpperZ) return static_cast<int>(keysym);
  if (keysym >= kXkDigit0 && keysym <= kXkDigit9) return static_cast<int>(keysym);
  return 0;
}

// Returns the digit key under a shifted US-layout symbol, for sessions that
// report no keysyms; else 0.
int digitUnderUsSymbol(int qtKey) {
  switch (qtKey) {
    case Qt::Key_ParenRight:
      return '0';
    case Qt::Key_Exclam:
      return '1';
    case Qt::Key_At:
      return '2';
    case Qt::Key_NumberSign:
      return '3';
    case Qt::Key_Dollar:
      return '4';
    case Qt::Key_Percent:
      return '5';
    case Qt::Key_AsciiCircum:
      return '6';
    case Qt::Key_Ampersand:
      return '7';
    case Qt::Key_Asterisk:
      return '8';
    case Qt::Key_ParenLeft:
      return '9';
    default:
      return 0;
  }
}

int codeOfNamedKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kKeyEnter;
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Space:
      return kKeySpace;
    case Qt::Key_Left:
      return kKeyLeft;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Right:
      return kKeyRight;
    case Qt::Key_Down:
      return kKeyDown;
    case Qt::Key_Home:
      return kKeyHome;
    case Qt::Key_End:
      return kKeyEnd;
    case Qt::Key_PageUp:
      return kKeyPageUp;
    case Qt::Key_PageDown:
      return kKeyPageDown;
    case Qt::Key_Backspace:
      return kKeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab; the Shift bit still says so
      return kKeyTab;
    default:
      if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return kKeyF1 + (qtKey - Qt::Key_F1);
      return 0;
  }
}

// The code of a main-keyboard punctuation key by the character it types, so
// that '/' is found on a layout that types it with Shift; else 0.
int codeOfPunctuation(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Slash:
      return kKeySlash;
    case Qt::Key_Period:
      return kKeyPeriod;
    case Qt::Key_Comma:
      return kKeyComma;
    case Qt::Key_Minus:
      return kKeyMinus;
    default:
      return 0;
  }
}

int codeOf(const KeyPress& key) {
  if (key.modifiers.testFlag(Qt::KeypadModifier)) {
    // Keypad digits have codes of their own and never count as main digits.
    if (key.qtKey >= Qt::Key_0 && key.qtKey <= Qt::Key_9)
      return kKeyNumpad0 + (key.qtKey - Qt::Key_0);
    return codeOfNamedKey(key.qtKey);
  }
  if (const int named = codeOfNamedKey(key.qtKey)) return named;
  if (const int punctuation = codeOfPunctuation(key.qtKey)) return punctuation;
  // Prefers the key's unshifted meaning: Shift+1 reports "!" as its key.
  if (const int code = codeOfKeysym(key.level0Keysym)) return code;
  // Keeps layouts whose digits sit on the shifted level on their digit codes.
  const int level1 = codeOfKeysym(key.level1Keysym);
  if (level1 >= '0' && level1 <= '9') return level1;
  if (key.qtKey >= Qt::Key_A && key.qtKey <= Qt::Key_Z) return key.qtKey;
  if (key.qtKey >= Qt::Key_0 && key.qtKey <= Qt::Key_9) return key.qtKey;
  if (key.level0Keysym == 0 && key.modifiers.testFlag(Qt::ShiftModifier)) {
    return digitUnderUsSymbol(key.qtKey);
  }
  return 0;
}

}  // namespace

int modifierBits(Qt::KeyboardModifiers modifiers) {
  int bits = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) bits |= kShiftBit;
  if (modifiers.testFlag(Qt::ControlModifier)) bits |= kCtrlBit;
  if (modifiers.testFlag(Qt::AltModifier)) bits |= kAltBit;
  return bits;
}

VirtualKey virtualKeyOf(const KeyPress& key) {
  return {codeOf(key), modifierBits(key.modifiers)};
}

int buttonCodeOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return kLeftButton;
    case Qt::RightButton:
      return kRightButton;
    case Qt::MiddleButton:
      return kMiddleButton;
    default:
      return 0;
  }
}

}  // namespace platform::qt
