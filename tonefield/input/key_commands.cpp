// The key handler: eight independent tests, in this order, then the keys
// beyond the standard table unless they are turned off.
#include <algorithm>
#include <string_view>

#include "platform/input_codes.h"
#include "tonefield/core/form1.h"

namespace tonefield {
namespace {

using namespace platform::input;

constexpr int kShiftAlone = kShiftBit;
constexpr int kDampStep = 300;
constexpr int kMaxDamp = 4000;

}  // namespace

void Form1::keyDown(int keyCode, int shift) {
  if (keyCode == kKeyEscape) {
    // Silent before the end begins: the clipboard's hand-over may take a while.
    stopAllVoices();
    announce("Goodbye");
    programEnded = true;
    seams.window.endProgram();
    return;
  }
  if (deferDuringLayout([this, keyCode, shift] { keyDown(keyCode, shift); })) return;

  // The key code read as a character: only upper-case letters and main
  // digits match; keypad codes read as lower-case letters and match nothing.
  static constexpr char kFilterKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
  for (const char ch : std::string_view(kFilterKeys)) {
    if (keyCode == static_cast<unsigned char>(ch)) setboard(std::string(1, ch));
  }

  if (keyCode == kKeySpace) setboard(" ");

  if (keyCode == kKeyUp && shift == kShiftAlone) extraDamp = std::max(0, extraDamp - kDampStep);
  if (keyCode == kKeyDown && shift == kShiftAlone) {
    extraDamp = std::min(kMaxDamp, extraDamp + kDampStep);
  }

  if (keyCode >= kKeyLeft && keyCode <= kKeyDown && shift == 0) {
    if (keyCode == kKeyLeft) cursorX -= kCellSpacing;
    if (keyCode == kKeyRight) cursorX += kCellSpacing;
    if (keyCode == kKeyUp) cursorY -= kCellSpacing;
    if (keyCode == kKeyDown) cursorY += kCellSpacing;
    snaptofile();
  }

  if (keyCode == kKeyEnter && shift == 0) selectnearest();
  if (keyCode == kKeyEnter && shift == kShiftAlone) togglenearest();

  if (!options.strict) extraKeyDown(keyCode, shift);
}

}  // namespace tonefield
