/*
 * Runs a callback from a QTimer whose setters both go through one restart step and whose ticks
 * test the stop flag again.
 */
#include "platform/qt/qt_timer.h"

namespace platform::qt {

QtTimer::QtTimer(const bool& stopped, std::function<void()> onTick)
    : stopped_(stopped), onTick_(std::move(onTick)) {
  // Precise timers re-arm from the present when late, so missed ticks are lost.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void QtTimer::setInterval(int intervalMs) {
  // The same value returns early, so a running countdown is not started afresh.
  if (intervalMs == intervalMs_) return;
  intervalMs_ = intervalMs < 0 ? 0 : intervalMs;
  restart();
}

void QtTimer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  restart();
}

void QtTimer::restart() {
  if (enabled_ && intervalMs_ > 0 && !stopped_) {
    timer_.start(intervalMs_);
  } else {
    timer_.stop();
  }
}

void QtTimer::tick() {
  if (stopped_) {
    timer_.stop();
    return;
  }
  // onTick_ may run a nested event loop that delivers the next timeout; ticking_ drops it.
  if (ticking_ || !onTick_) return;
  ticking_ = true;
  onTick_();
  ticking_ = false;
}

}  // namespace platform::qt
