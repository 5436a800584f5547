// The button handler: a button always acts at the listening position.
#include "platform/input_codes.h"
#include "tonefield/core/form1.h"

namespace tonefield {

using namespace platform::input;

void Form1::mouseDown(int button, int shift) {
  if (deferDuringLayout([this, button, shift] { mouseDown(button, shift); })) return;
  if (button == kLeftButton && shift == 0) selectnearest();
  if (button == kLeftButton && shift == kShiftBit) togglenearest();
  if (button == kRightButton) {
    snaptofile();
    sayArrival();
  }
}

}  // namespace tonefield
