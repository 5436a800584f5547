// The system pointer: warping, the main window's geometry, synthetic buttons.
// Called on the window thread.
#pragma once

#include <cstdint>

namespace platform {

using WindowHandle = std::uintptr_t;  // 0 names no window

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A rectangle in the window system's logical units.
struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
};

// Flags of a synthetic button event.
enum MouseEventFlags : std::uint32_t {
  kLeftDown = 2,
  kLeftUp = 4,
  kRightDown = 8,
  kRightUp = 16,
  kMiddleDown = 32,
  kMiddleUp = 64,
};

class Pointer {
 public:
  virtual ~Pointer() = default;
  // Puts the system pointer at screen pixel (x, y).
  virtual void setCursorPos(std::int32_t x, std::int32_t y) = 0;
  // Converts a point from the client coordinates of window to screen pixels.
  virtual Point clientToScreen(WindowHandle window, Point client) = 0;
  // The main window's outer rectangle, frame and title bar included.
  virtual Rect mainWindowOuterRect() = 0;
  // Logical units per pixel of the screen, for each axis.
  virtual double unitsPerPixelX() = 0;
  virtual double unitsPerPixelY() = 0;
  // Injects one button event at the pointer's position; flags 0 does nothing.
  virtual void mouseEvent(std::uint32_t flags) = 0;
  // Where the last setCursorPos took the pointer from, in screen pixels, read
  // at the moment of the warp; (0, 0) before any warp.
  virtual Point positionBeforeLastWarp() = 0;
  // The screen pixel of the main window's client area's top-left corner.
  virtual Point mainWindowClientOrigin() = 0;
};

}  // namespace platform
