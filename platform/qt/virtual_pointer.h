// The pointer the program sees where the window system keeps the real one
// locked in place: it starts at the window's centre, moves by each relative
// motion the window system reports, and a warp puts it back where asked. A
// move it makes is reported once, at the latest position, as the window
// system would merge pointer moves that are queued together. Includes no Qt.
#pragma once

#include <optional>

#include "platform/pointer.h"

namespace platform::qt {

// A position in screen pixels; fractional, as relative motion is.
struct PointerPosition {
  double x = 0;
  double y = 0;
};

// The pixel a window's centre falls on: half the outer size from the outer
// corner, held in single precision, an exact half going to the even pixel.
Point centrePixelOf(const Rect& outer);

class VirtualPointer {
 public:
  // Moves by (dx, dy); a pointer not yet placed starts from centre.
  void moveBy(double dx, double dy, Point centre);
  // Puts the pointer on the pixel target and returns the pixel it stood on
  // (target itself for a pointer not yet placed, which counts as standing at
  // the centre already). The fraction of a pixel it stood beyond that pixel
  // stays, as a pointer of whole pixels would keep it, so that a hand slower
  // than a pixel per warp still moves it. Reports a move only when the
  // pointer stood elsewhere.
  Point warpTo(Point target);
  // The position to report, once per move or batch of moves; empty when
  // nothing moved since the last report.
  std::optional<PointerPosition> takeReport();
  bool reportPending() const { return reportPending_; }
  bool placed() const { return placed_; }
  PointerPosition position() const { return at_; }

 private:
  PointerPosition at_;
  bool placed_ = false;
  bool reportPending_ = false;
};

}  // namespace platform::qt
