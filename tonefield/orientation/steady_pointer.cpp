// The steady pointer: every pointer move adds exactly the pointer's movement
// since the previous event, and the tick's warps back to the centre add
// nothing, so the position follows the hand one unit per pixel, slow or fast.
#include "tonefield/core/form1.h"

namespace tonefield {

bool Form1::steadyPointerOn() const {
  return options.steadyPointer && !options.strict;
}

void Form1::toggleSteadyPointer() {
  options.steadyPointer = !options.steadyPointer;
  // Starts from the next event or warp, not from where the pointer was once.
  steadyKnown = false;
  announce(options.steadyPointer ? "Steady pointer" : "Pointer as set");
}

// Moves the pointer made that no event has reported yet are counted here,
// from where the warp found the pointer: the window system reports such late
// events at the warp's target, where they add nothing.
void Form1::steadyWarp(std::int32_t targetX, std::int32_t targetY) {
  const platform::Point origin = seams.pointer.mainWindowClientOrigin();
  if (steadyKnown) {
    const platform::Point at = seams.pointer.positionBeforeLastWarp();
    cursorX += (at.x - origin.x) - steadyX;
    cursorY += (at.y - origin.y) - steadyY;
  }
  steadyX = targetX - origin.x;
  steadyY = targetY - origin.y;
  steadyKnown = true;
}

void Form1::steadyMove(double x, double y) {
  // Keeps the anchor as the standard rule would, so that turning the steady
  // pointer off goes on from a sound anchor.
  if (recenterPending == 1) {
    anchorX = x;
    anchorY = y;
    recenterPending = 0;
  }
  if (steadyKnown) {
    cursorX += x - steadyX;
    cursorY += y - steadyY;
  }
  steadyX = x;
  steadyY = y;
  steadyKnown = true;
}

}  // namespace tonefield
