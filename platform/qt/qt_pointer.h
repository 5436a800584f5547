// The system pointer on Qt 6. Positions are Qt's logical pixels throughout,
// so one logical unit is one pixel (unitsPerPixel 1) at any device pixel ratio.
#pragma once

#include <QWidget>

#include "platform/pointer.h"

namespace platform::qt {

class QtPointer final : public Pointer {
 public:
  explicit QtPointer(QWidget& mainWindow) : mainWindow_(mainWindow) {}

  void setCursorPos(std::int32_t x, std::int32_t y) override;
  Point clientToScreen(WindowHandle window, Point client) override;
  Rect mainWindowOuterRect() override;
  double unitsPerPixelX() override { return 1; }
  double unitsPerPixelY() override { return 1; }
  // Injects the events through XTest; does nothing off X11.
  void mouseEvent(std::uint32_t flags) override;
  Point positionBeforeLastWarp() override { return beforeWarp_; }
  Point mainWindowClientOrigin() override;

 private:
  QWidget& mainWindow_;
  Point beforeWarp_;
};

}  // namespace platform::qt
