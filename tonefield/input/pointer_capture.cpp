// Pointer capture: the system pointer is put back to the window centre on
// every tick, and only its offset from the anchor moves the listening position.
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {

void Form1::centermouse() {
  recenterPending = 1;
  const platform::Rect outer = seams.pointer.mainWindowOuterRect();
  const double ux = seams.pointer.unitsPerPixelX();
  const double uy = seams.pointer.unitsPerPixelY();
  const float centreX = static_cast<float>(outer.width / ux / 2 + outer.left / ux);
  const float centreY = static_cast<float>(outer.height / uy / 2 + outer.top / uy);
  const auto x = static_cast<std::int32_t>(roundHalfEven(centreX));
  const auto y = static_cast<std::int32_t>(roundHalfEven(centreY));
  MoveMouseCursor(x, y, 0);
  if (steadyPointerOn()) steadyWarp(x, y);
}

void Form1::MoveMouseCursor(std::int32_t X, std::int32_t Y, platform::WindowHandle hwnd) {
  if (hwnd != 0) {
    const platform::Point screen = seams.pointer.clientToScreen(hwnd, platform::Point{X, Y});
    seams.pointer.setCursorPos(screen.x, screen.y);
  } else {
    seams.pointer.setCursorPos(X, Y);
  }
}

void Form1::mouseMove(double x, double y) {
  if (deferDuringLayout([this, x, y] { mouseMove(x, y); })) return;
  if (steadyPointerOn()) {
    steadyMove(x, y);
    return;
  }
  if (recenterPending == 1) {
    anchorX = x;
    anchorY = y;
    recenterPending = 0;
    return;
  }
  cursorX = cursorX + (x - anchorX);
  cursorY = cursorY + (y - anchorY);
}

}  // namespace tonefield
