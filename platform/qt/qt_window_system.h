// The window system on Qt 6: the main window, its timers, the event pump, the
// message box, the single-instance lock and the folder listing. Create it
// after the QApplication; it turns motion-event merging off.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/instance_lock.h"
#include "platform/qt/main_window.h"
#include "platform/window.h"

namespace platform::qt {

// Keeps every pointer move its own event. Call after creating the QApplication:
// the X11 platform turns merging on as it starts. Merged moves would fold the
// move caused by a pointer warp into the user's next move.
void disableMotionMerging();

class QtWindowSystem final : public WindowSystem {
 public:
  // lockPath: the single-instance lock file; empty for the desktop's default.
  explicit QtWindowSystem(std::string lockPath = {});
  ~QtWindowSystem() override;

  MainWindow& mainWindow() { return *window_; }
  bool ended() const { return ended_; }
  // Runs the event loop until the program ends; returns at once if it has.
  int run();

  bool claimSingleInstance() override;
  std::string programFolder() override;
  std::vector<std::string> listFiles(const std::string& folder, const std::string& prefix,
                                     const std::string& suffix) override;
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

  std::unique_ptr<MainWindow> window_;
  InstanceLock lock_;
  bool lockFailureReported_ = false;
  bool ended_ = false;
  bool looping_ = false;
};

}  // namespace platform::qt
