#include "platform/qt/virtual_pointer.h"

#include <cmath>

namespace platform::qt {

Point centrePixelOf(const Rect& outer) {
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

PointerPosition VirtualPointer::warpTo(Point target) {
  const PointerPosition to{static_cast<double>(target.x), static_cast<double>(target.y)};
  const PointerPosition from = placed_ ? at_ : to;
  placed_ = true;
  at_ = to;
  if (from.x != to.x || from.y != to.y) reportPending_ = true;
  return from;
}

std::optional<PointerPosition> VirtualPointer::takeReport() {
  if (!reportPending_) return std::nullopt;
  reportPending_ = false;
  return at_;
}

}  // namespace platform::qt
