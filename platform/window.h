// The window system seen by the program logic: the main window's services,
// timers, the event pump, the message box, the single-instance test and the
// folder listing. Every method is called on the window thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_query.h"

namespace platform {

// A periodic timer of the main window. Ticks arrive on the window thread; a
// tick that falls due while the previous one still runs is dropped. Owned by
// its creator; it must not outlive the WindowSystem that made it.
class Timer {
 public:
  virtual ~Timer() = default;
  // Sets the period; 0 stops the timer from firing until a new interval is set.
  virtual void setInterval(int intervalMs) = 0;
  virtual int interval() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;
};

// The logic's entry points for the main window's input, in virtual-key codes,
// button numbers and modifier bits (platform/input_codes.h) and client pixels.
// The window calls them on the window thread, one at a time; an empty one is
// skipped.
struct WindowHandlers {
  std::function<void(int keyCode, int shift)> keyDown;
  std::function<void(int button, int shift)> mouseDown;
  std::function<void(double x, double y)> mouseMove;
  // The window system's own close command (title-bar button, window manager).
  std::function<void()> closeRequested;
};

class WindowSystem {
 public:
  WindowSystem() = default;
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;
  virtual ~WindowSystem() = default;

  // Returns false when another copy of the program already runs for this user
  // on this desktop; otherwise claims the per-user lock and returns true. When
  // no lock can be had at all, it says why in the log (once) and returns true.
  virtual bool claimSingleInstance() = 0;

  // Returns the folder that holds the running executable, without a trailing
  // separator except at the root ("/").
  virtual std::string programFolder() = 0;

  // Lists the regular, non-hidden files that query names, sorted by name
  // without regard to case. Returns paths relative to the query's folder: bare
  // names, or "sub/name" for a file of a subfolder.
  virtual std::vector<std::string> listFiles(const FileQuery& query) = 0;

  virtual void setCaption(const std::string& caption) = 0;

  // Shows a modal message box with a single OK button; returns once dismissed.
  virtual void showMessage(const std::string& text, const std::string& title) = 0;

  // Handles the window events that are pending now, then returns.
  virtual void processEvents() = 0;

  // Waits until at least one event has arrived (a timer tick counts), then
  // handles the pending events and returns. Lets a wait loop sleep between events.
  virtual void waitAndProcessEvents() = 0;

  // Creates a stopped timer with interval 0 that calls onTick on each expiry.
  // The timer keeps onTick until it is destroyed; no tick runs after that.
  virtual std::unique_ptr<Timer> createTimer(std::function<void()> onTick) = 0;

  // Calls onChange at once with the main window's current activation, then
  // onChange(true/false) whenever the window gains or loses activation. Keeps
  // onChange for the life of this object (it cannot be removed), so whatever it
  // captures must outlive this object or be held weakly.
  virtual void watchActivation(std::function<void(bool active)> onChange) = 0;

  // Ends the program as soon as the current handler returns; no further
  // handler of the main window runs.
  virtual void endProgram() = 0;
};

}  // namespace platform
