// Pointer capture on a Wayland session, where no program may move the
// pointer: locks the pointer in place over the main window while it is
// active and reads the hand's movement as relative motion. Found at run time;
// does nothing on other platforms.
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace platform {
class Logger;
}

namespace platform::qt {

class WaylandPointerCapture {
 public:
  WaylandPointerCapture() = default;
  WaylandPointerCapture(const WaylandPointerCapture&) = delete;
  WaylandPointerCapture& operator=(const WaylandPointerCapture&) = delete;
  virtual ~WaylandPointerCapture() = default;

  // Locks the pointer over window while active is true; releases it when false.
  virtual void setActive(bool active) = 0;
};

// Starts the capture of window on Qt's native Wayland platform; onMotion then
// receives each relative motion (dx, dy) in the window's logical pixels while
// the pointer is over window. Empty on any other platform, and when the
// compositor lacks one of the two protocols, which log says once.
std::unique_ptr<WaylandPointerCapture> startWaylandPointerCapture(
    QWidget& window, Logger& log, std::function<void(double dx, double dy)> onMotion);

}  // namespace platform::qt
