#include "platform/qt/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>

#include "platform/qt/key_codes.h"
#include "platform/qt/qt_x11.h"
#include "platform/qt/x11_pointer_warp.h"

namespace platform::qt {
namespace {

// Waits up to one second for the window manager to frame the window.
constexpr int kPinPollMs = 20;
constexpr int kPinAttempts = 250;  // 5 s: a loaded desktop frames windows late

// The XKB group sits in bits 13 and 14 of an X key event's state.
int xkbGroupOf(quint32 nativeModifiers) {
  return static_cast<int>((nativeModifiers >> 13) & 3u);
}

}  // namespace

MainWindow::MainWindow() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Gives the window a native handle at once, so it has an id before it shows.
  winId();
  pinTimer_.setInterval(kPinPollMs);
  QObject::connect(&pinTimer_, &QTimer::timeout, this, [this] { pinToWorkArea(); });
}

void MainWindow::addActivationWatcher(std::function<void(bool)> onChange) {
  // Reports the state now: a window that is already active sends no change.
  if (!detached_) onChange(isActiveWindow());
  activationWatchers_.push_back(std::move(onChange));
}

void MainWindow::detach() {
  detached_ = true;
  hide();
}

void MainWindow::showFixedMaximized() {
  // A window manager keeps no window both maximised and of fixed size, so the
  // window is shown, then pinned to the whole work area once its frame is known.
  const QScreen* where = screen();
  if (where) setGeometry(where->availableGeometry());
  // Leaves the focus of a newly mapped window to the window manager's policy.
  show();
  pinAttempts_ = 0;
  pinTimer_.start();
}

void MainWindow::pinToWorkArea() {
  const QScreen* where = screen();
  const bool lastTry = ++pinAttempts_ >= kPinAttempts;
  if (!where || lastTry) pinTimer_.stop();
  if (!where) return;
  const QRect area = where->availableGeometry();
  // Waits for the frame; a window manager without frames never sends one.
  if (frameGeometry() == geometry() && !lastTry) return;
  if (frameGeometry() == area && minimumSize() == maximumSize()) {
    pinTimer_.stop();
    return;
  }
  setFixedSize(area.size() - (frameGeometry().size() - size()));
  move(area.topLeft());
}

bool MainWindow::event(QEvent* event) {
  // Tab and Backtab would otherwise move the focus instead of arriving as keys.
  if (event->type() == QEvent::KeyPress) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QWidget::event(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (detached_ || !handlers_.keyDown) return;
  const auto keysyms =
      x11KeysymsOfKeycode(event->nativeScanCode(), xkbGroupOf(event->nativeModifiers()));
  const VirtualKey key = virtualKeyOf({event->key(), event->modifiers(), keysyms[0], keysyms[1]});
  if (key.code != 0) handlers_.keyDown(key.code, key.shift);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (detached_ || !handlers_.mouseDown) return;
  const int button = buttonCodeOf(event->button());
  if (button != 0) handlers_.mouseDown(button, modifierBits(event->modifiers()));
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!qtPointerMoves_) return;
  QPointF at = event->position();
  // Xwayland's XInput positions carry fractions that X's own whole pixels,
  // which the warps read the pointer in, do not; whole pixels keep the two
  // in step, as on any other X server.
  if (x11OnXwayland()) at = QPointF(std::floor(at.x()), std::floor(at.y()));
  deliverPointerMove(at.x(), at.y());
}

void MainWindow::deliverPointerMove(double x, double y) {
  if (detached_ || !handlers_.mouseMove) return;
  handlers_.mouseMove(x, y);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Leaves closing to the program's end, which hides the window.
  event->ignore();
  if (!detached_ && handlers_.closeRequested) handlers_.closeRequested();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || detached_) return;
  const bool active = isActiveWindow();
  for (const auto& watcher : activationWatchers_) watcher(active);
}

}  // namespace platform::qt
