// A periodic timer of the main window on a QTimer. A tick that falls due
// late, or while the previous tick still runs, is dropped, never caught up.
#pragma once

#include <QTimer>
#include <functional>

#include "platform/window.h"

namespace platform::qt {

class QtTimer final : public Timer {
 public:
  // Ticks only while *stopped stays false.
  QtTimer(const bool& stopped, std::function<void()> onTick);

  void setInterval(int intervalMs) override;
  int interval() const override { return intervalMs_; }
  void setEnabled(bool enabled) override;
  bool enabled() const override { return enabled_; }

 private:
  void tick();
  // Runs the QTimer exactly when enabled with a positive interval.
  void restart();

  const bool& stopped_;
  std::function<void()> onTick_;
  QTimer timer_;
  int intervalMs_ = 0;
  bool enabled_ = false;
  bool ticking_ = false;
};

}  // namespace platform::qt
