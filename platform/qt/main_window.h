// The main window: an empty, maximised, fixed-size window that passes every
// key press, button press and pointer move on as virtual-key codes, button
// numbers and client pixels. It holds no logic of its own.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/window.h"

namespace platform::qt {

class MainWindow final : public QWidget {
 public:
  MainWindow();

  void setHandlers(WindowHandlers handlers) { handlers_ = std::move(handlers); }
  // Calls onChange with the current activation at once, then on every change.
  void addActivationWatcher(std::function<void(bool active)> onChange);
  // Stops every handler from running again; the window is hidden.
  void detach();
  bool detached() const { return detached_; }
  // Shows the window over the whole work area, at a size the user cannot change.
  void showFixedMaximized();
  // Whether Qt's pointer moves reach the handler (they do unless set false),
  // and a pointer move from another source, at client pixel (x, y).
  void setQtPointerMoves(bool pass) { qtPointerMoves_ = pass; }
  void deliverPointerMove(double x, double y);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Fixes the window's size to the work area less its frame, once framed.
  void pinToWorkArea();

  WindowHandlers handlers_;
  std::vector<std::function<void(bool)>> activationWatchers_;
  bool detached_ = false;
  bool qtPointerMoves_ = true;
  QTimer pinTimer_;
  int pinAttempts_ = 0;
};

}  // namespace platform::qt
