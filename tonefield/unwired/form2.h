// The clipboard monitor: writes and reads file drops, and, once loaded, keeps
// a hidden window of format labels, text, picture and file list up to date.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/monitor_window.h"

namespace tonefield {

class Form2 {
 public:
  Form2(platform::Clipboard& clipboard, platform::MonitorWindows& windows);
  ~Form2();

  // Writes file_names to the clipboard as one file-drop block; false when
  // the clipboard could not be opened.
  bool ClipboardSetFiles(const std::vector<std::string>& file_names);
  // The files of the clipboard's file drop, in order; empty when there is
  // none or the clipboard cannot be opened.
  std::vector<std::string> ClipboardGetFiles();

 private:
  platform::Clipboard& clipboard_;
  platform::MonitorWindows& windows_;
};

}  // namespace tonefield
