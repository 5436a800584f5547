#include "platform/qt/qt_pointer.h"

#include <QCursor>
#include <array>

#include "platform/qt/qt_x11.h"
#include "platform/qt/x11_pointer_warp.h"

namespace platform::qt {

void QtPointer::setCursorPos(std::int32_t x, std::int32_t y) {
  QPoint from;
  if (x11WarpPointer(x, y, from)) {
    beforeWarp_ = {from.x(), from.y()};
    return;
  }
  const QPoint at = QCursor::pos();
  beforeWarp_ = {at.x(), at.y()};
  QCursor::setPos(x, y);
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
