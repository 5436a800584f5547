// The keys the standard table leaves without a command: Tab, F1 to F12, '/',
// '.' and ',', pressed without modifiers ('/' also with Shift, where a layout
// types it so), and the jumps: Ctrl+arrows, Home, End, Page Up and Page Down.
#include "platform/input_codes.h"
#include "tonefield/core/form1.h"

namespace tonefield {

using namespace platform::input;

void Form1::extraKeyDown(int keyCode, int shift) {
  if (jump(keyCode, shift)) return;
  if (keyCode == kKeySlash && (shift == 0 || shift == kShiftBit)) {
    startSearch();
    return;
  }
  if (shift != 0) return;
  switch (keyCode) {
    case kKeyTab:
      sayHere();
      break;
    case kKeyF1:
      sayKeys();
      break;
    case kKeyF2:
      sayPlaying();
      break;
    case kKeyF3:
      saySelection();
      break;
    case kKeyF4:
      sayBoard();
      break;
    case kKeyF5:
      toggleArrangement();
      break;
    case kKeyF6:
      toggleLoudnessMatching();
      break;
    case kKeyF7:
      toggleSteadyPointer();
      break;
    case kKeyF8:
      toggleEdgeCue();
      break;
    case kKeyF9:
      toggleNamesOnArrival();
      break;
    case kKeyPeriod:
      stepMatch(+1);
      break;
    case kKeyComma:
      stepMatch(-1);
      break;
    case kKeyF10:
      toggleSpeechInterrupts();
      break;
    case kKeyF11:
      sayDetails();
      break;
    case kKeyF12:
      arrangeLikeThis();
      break;
    default:
      break;
  }
}

}  // namespace tonefield
