// The clipboard monitor: writes and reads file drops, and, once loaded, keeps
// a hidden window of format labels, text, picture and file list up to date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/monitor_window.h"
#include "platform/window.h"

namespace tonefield {

inline constexpr int kFormatLabels = 8;
inline constexpr int kClipPollMs = 1000;
inline constexpr std::uint32_t kLabelAbsent = 0x808080;   // grey text
inline constexpr std::uint32_t kLabelPresent = 0x000000;  // black text
inline constexpr int kMinListWidthTwips = 120;
// The reader's name buffer, its closing NUL included.
inline constexpr std::size_t kDropNameBufferBytes = 1024;

class Form2 {
 public:
  Form2(platform::Clipboard& clipboard, platform::MonitorWindows& windows,
        platform::WindowSystem& window);
  Form2(const Form2&) = delete;
  Form2& operator=(const Form2&) = delete;
  ~Form2();

  // Writes file_names to the clipboard as one file-drop block; false when
  // the clipboard could not be opened. Does not load the window.
  bool ClipboardSetFiles(const std::vector<std::string>& file_names);
  // The files of the clipboard's file drop, in order, each cut to fit the
  // reader's buffer; empty when there is none or the clipboard cannot be opened.
  std::vector<std::string> ClipboardGetFiles();

  // --- Event entry points (reached only once something loads the window) ---
  // Creates the hidden window and its controls and starts polling; a second
  // call does nothing.
  void load();
  // Fits the text box and the list box to the window's inner size.
  void resize();
  // Polls the clipboard: label colours, text box, picture box and file list.
  void tmrCheckClipTick();

  bool loaded() const { return window_ != nullptr; }
  // The window, or null before load.
  platform::MonitorWindow* window() { return window_.get(); }

  // The format each label stands for, by label index; empty before load.
  std::vector<int> clipFormats;
  std::unique_ptr<platform::Timer> tmrCheckClip;

 private:
  platform::Clipboard& clipboard_;
  platform::MonitorWindows& windows_;
  platform::WindowSystem& windowSystem_;
  std::unique_ptr<platform::MonitorWindow> window_;
};

}  // namespace tonefield
