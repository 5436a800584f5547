// Synthetic button presses and releases at the pointer's position.
#include <cstdint>

#include "platform/input_codes.h"
#include "tonefield/core/form1.h"

namespace tonefield {
namespace {

using namespace platform::input;

// Picks the down or up flag of a button; 0 for an unknown code.
std::uint32_t buttonFlags(int button, bool down) {
  switch (button) {
    case kLeftButton:
      return down ? platform::kLeftDown : platform::kLeftUp;
    case kRightButton:
      return down ? platform::kRightDown : platform::kRightUp;
    case kMiddleButton:
      return down ? platform::kMiddleDown : platform::kMiddleUp;
    default:
      return 0;
  }
}

}  // namespace

void Form1::pressmouse(int button) {
  seams.pointer.mouseEvent(buttonFlags(button, true));
}

void Form1::releasemouse(int button) {
  seams.pointer.mouseEvent(buttonFlags(button, false));
}

void Form1::clickmouse(int button) {
  pressmouse(button);
  releasemouse(button);
}

void Form1::doubleclickmouse(int button) {
  clickmouse(button);
  clickmouse(button);
}

}  // namespace tonefield
