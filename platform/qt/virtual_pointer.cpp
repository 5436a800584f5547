/*
 * Keeps a pointer position in fractions of a pixel, changed by relative motion and by warps, and
 * hands out the latest one once per pending report.
 */
#include "platform/qt/virtual_pointer.h"

#include <cmath>

namespace platform::qt {

Point centrePixelOf(const Rect& outer) {
  // A centre of 400.5 becomes 400, and 401.5 becomes 402.
  const auto centreX = static_cast<float>(outer.width / 2 + outer.left);
  const auto centreY = static_cast<float>(outer.height / 2 + outer.top);
  // nearbyint rounds in the default mode, to nearest with halves to even.
  return {static_cast<std::int32_t>(std::nearbyint(centreX)),
          static_cast<std::int32_t>(std::nearbyint(centreY))};
}

void VirtualPointer::moveBy(double dx, double dy, Point centre) {
  if (!placed_) {
    at_ = {static_cast<double>(centre.x), static_cast<double>(centre.y)};
    placed_ = true;
  }
  if (dx == 0 && dy == 0) return;
  at_.x += dx;
  at_.y += dy;
  reportPending_ = true;
}

Point VirtualPointer::warpTo(Point target) {
  if (!placed_) {
    // The first warp just places the pointer and leaves no report pending.
    at_ = {static_cast<double>(target.x), static_cast<double>(target.y)};
    placed_ = true;
    return target;
  }
  const Point from{static_cast<std::int32_t>(std::lround(at_.x)),
                   static_cast<std::int32_t>(std::lround(at_.y))};
  // Carries the fraction over: from 10.3, a warp to 100 returns 10 and lands on 100.3, so motion
  // smaller than a pixel still adds up.
  const PointerPosition to{target.x + (at_.x - from.x), target.y + (at_.y - from.y)};
  if (to.x != at_.x || to.y != at_.y) reportPending_ = true;
  at_ = to;
  return from;
}

std::optional<PointerPosition> VirtualPointer::takeReport() {
  if (!reportPending_) return std::nullopt;
  reportPending_ = false;
  return at_;
}

}  // namespace platform::qt
