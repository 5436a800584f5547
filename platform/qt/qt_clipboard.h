// The desktop clipboard through Qt: file drops are offered as file managers
// paste them (text/uri-list, x-special/gnome-copied-files,
// x-special/mate-copied-files, plain paths).
#pragma once

#include <memory>

#include "platform/clipboard.h"

namespace platform::qt {

// The Qt clipboard seam. An emptying waits for the end of the event-loop
// turn and a file drop put in the same turn cancels it, so that a clear
// followed by a put replaces the data without ever giving the X selection up
// (a clipboard manager would take it over in between).
class QtClipboard : public Clipboard {
 public:
  // Empties the clipboard now if an emptying is still waiting.
  virtual void applyPendingClear() = 0;
};

// Needs a QGuiApplication; every call runs on its thread.
std::unique_ptr<QtClipboard> makeQtClipboard();

}  // namespace platform::qt
