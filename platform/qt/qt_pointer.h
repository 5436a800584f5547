// The system pointer on Qt 6. Positions are Qt's logical pixels throughout,
// so one logical unit is one pixel (unitsPerPixel 1) at any device pixel ratio.
#pragma once

#include <QObject>
#include <QWidget>
#include <memory>

#include "platform/log.h"
#include "platform/pointer.h"
#include "platform/qt/virtual_pointer.h"
#include "platform/qt/wayland_pointer_capture.h"

namespace platform::qt {

class MainWindow;

class QtPointer final : public Pointer {
 public:
  explicit QtPointer(QWidget& mainWindow) : mainWindow_(mainWindow) {}
  ~QtPointer() override;

  // On Qt's native Wayland platform, where no program may move the pointer:
  // locks it over window while window is active and moves a virtual pointer
  // by the hand's motion instead; window then reports the virtual pointer's
  // moves in place of Qt's. Where the compositor cannot lock the pointer the
  // pointer runs uncaptured. Under Xwayland with a relative device, the
  // virtual pointer follows that device's motion and every warp still moves
  // X's pointer too, which keeps the compositor's pointer locked; without
  // one, X's positions serve as on X11. Does nothing on other platforms.
  // window must be the main window given to the constructor.
  void captureOnWayland(MainWindow& window, Logger& log);

  // Warps the pointer; on Wayland moves only the virtual pointer, or nothing
  // when uncaptured.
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
  // Reports the virtual pointer's latest position to the window once the
  // current handler has returned, as a queued pointer move would arrive.
  void queueVirtualMove();

  QWidget& mainWindow_;
  Point beforeWarp_;
  bool onWayland_ = false;
  // The virtual pointer follows Xwayland's relative device.
  bool xwaylandRelative_ = false;
  MainWindow* captured_ = nullptr;
  VirtualPointer virtual_;
  bool moveQueued_ = false;
  // Context of the queued reports: none runs once this object is gone.
  std::unique_ptr<QObject> reports_;
  // Shared with the window's activation watcher, which holds it weakly.
  std::shared_ptr<WaylandPointerCapture> capture_;
};

}  // namespace platform::qt
