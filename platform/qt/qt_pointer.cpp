#include "platform/qt/qt_pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <array>

#include "platform/qt/main_window.h"
#include "platform/qt/qt_x11.h"
#include "platform/qt/x11_pointer_warp.h"

namespace platform::qt {

QtPointer::~QtPointer() {
  // The capture goes first: it calls back into the virtual pointer.
  capture_.reset();
  if (xwaylandRelative_) x11FollowRelativeMotion(nullptr);
  if (captured_) captured_->setQtPointerMoves(true);
}

void QtPointer::captureOnWayland(MainWindow& window, Logger& log) {
  if (capture_ || captured_) return;
  const auto moveVirtual = [this](double dx, double dy) {
    virtual_.moveBy(dx, dy, centrePixelOf(mainWindowOuterRect()));
    queueVirtualMove();
  };
  if (x11OnXwayland()) {
    reports_ = std::make_unique<QObject>();
    xwaylandRelative_ = x11FollowRelativeMotion(moveVirtual);
    if (!xwaylandRelative_) return;
    captured_ = &window;
    // X's positions can leave a move out; the relative device's motion does not.
    window.setQtPointerMoves(false);
    return;
  }
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return;
  onWayland_ = true;
  reports_ = std::make_unique<QObject>();
  capture_ = startWaylandPointerCapture(window, log, moveVirtual);
  if (!capture_) return;
  captured_ = &window;
  // Qt's own moves would report the locked pointer, which stands still.
  window.setQtPointerMoves(false);
  window.addActivationWatcher([weak = std::weak_ptr(capture_)](bool active) {
    if (const auto capture = weak.lock()) capture->setActive(active);
  });
}

void QtPointer::setCursorPos(std::int32_t x, std::int32_t y) {
  QPoint from;
  if (captured_) {
    beforeWarp_ = virtual_.warpTo({x, y});
    if (virtual_.reportPending()) queueVirtualMove();
    // Xwayland keeps the compositor's pointer locked on the window while X's
    // pointer, hidden, is warped back; the place it left is the virtual one.
    if (xwaylandRelative_) x11WarpPointer(x, y, from);
    return;
  }
  if (x11WarpPointer(x, y, from)) {
    beforeWarp_ = {from.x(), from.y()};
    return;
  }
  const QPoint at = QCursor::pos();
  beforeWarp_ = {at.x(), at.y()};
  // No program may move the pointer on Wayland, and Qt says so at every try.
  if (!onWayland_) QCursor::setPos(x, y);
}

void QtPointer::queueVirtualMove() {
  if (moveQueued_ || !reports_) return;
  moveQueued_ = true;
  QMetaObject::invokeMethod(
      reports_.get(),
      [this] {
        moveQueued_ = false;
        const auto at = virtual_.takeReport();
        if (!at || !captured_) return;
        const Point origin = mainWindowClientOrigin();
        captured_->deliverPointerMove(at->x - origin.x, at->y - origin.y);
      },
      Qt::QueuedConnection);
}

Point QtPointer::clientToScreen(WindowHandle window, Point client) {
  // Leaves the point as it was for a handle that names no window of ours.
  const QWidget* widget = QWidget::find(static_cast<WId>(window));
  if (!widget) return client;
  const QPoint screen = widget->mapToGlobal(QPoint(client.x, client.y));
  return {screen.x(), screen.y()};
}

Rect QtPointer::mainWindowOuterRect() {
  const QRect outer = mainWindow_.frameGeometry();
  return {static_cast<double>(outer.left()), static_cast<double>(outer.top()),
          static_cast<double>(outer.width()), static_cast<double>(outer.height())};
}

Point QtPointer::mainWindowClientOrigin() {
  const QPoint origin = mainWindow_.mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y()};
}

void QtPointer::mouseEvent(std::uint32_t flags) {
  struct Step {
    std::uint32_t flag;
    unsigned xButton;
    bool press;
  };
  // Handles the flags in the order of their bits; X numbers the right button 3.
  static constexpr std::array<Step, 6> kSteps{{{kLeftDown, 1, true},
                                               {kLeftUp, 1, false},
                                               {kRightDown, 3, true},
                                               {kRightUp, 3, false},
                                               {kMiddleDown, 2, true},
                                               {kMiddleUp, 2, false}}};
  for (const Step& step : kSteps) {
    if ((flags & step.flag) != 0 && !x11FakeButton(step.xButton, step.press)) return;
  }
}

}  // namespace platform::qt
