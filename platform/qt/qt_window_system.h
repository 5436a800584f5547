// The window system on Qt 6: the main window, its timers, the event pump, the
// message box, the single-instance lock and the folder listing. Create it
// after the QApplication; it makes pointer moves report the current position.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/log.h"
#include "platform/posix/instance_lock.h"
#include "platform/qt/main_window.h"
#include "platform/window.h"

namespace platform::qt {

// Makes every pointer move report where the pointer is when it is handled:
// moves queued together merge into the latest one, and on X11 a move made
// before a pointer warp reports the warp's target. Call after creating the
// QApplication; calling it again does nothing more.
void keepPointerMovesCurrent();

class QtWindowSystem final : public WindowSystem {
 public:
  // lockPath: the single-instance lock file; empty for the desktop's default.
  // log takes the diagnostics and must outlive this object.
  explicit QtWindowSystem(Logger& log, std::string lockPath = {});
  ~QtWindowSystem() override;

  MainWindow& mainWindow() { return *window_; }
  bool ended() const { return ended_; }
  // Runs the event loop until the program ends; returns at once if it has.
  int run();
  // Runs beforeEnd once as the program ends, after the window is detached.
  void setBeforeEnd(std::function<void()> beforeEnd) { beforeEnd_ = std::move(beforeEnd); }

  bool claimSingleInstance() override;
  std::string programFolder() override;
  std::vector<std::string> listFiles(const FileQuery& query) override;
  void setCaption(const std::string& caption) override;
  void showMessage(const std::string& text, const std::string& title) override;
  void processEvents() override;
  void waitAndProcessEvents() override;
  std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
  void watchActivation(std::function<void(bool active)> onChange) override;
  void endProgram() override;

 private:
  // Ends the process when a handler inside a nested pump ended the program,
  // so that the operation that pumped does not run on.
  void leaveIfEndedInPump();

  Logger& log_;
  std::unique_ptr<MainWindow> window_;
  posix::InstanceLock lock_;
  bool lockFailureReported_ = false;
  bool ended_ = false;
  bool looping_ = false;
  std::function<void()> beforeEnd_;
};

}  // namespace platform::qt
