#include "tonefield/unwired/form2.h"

#include "platform/dropfiles.h"

namespace tonefield {

Form2::Form2(platform::Clipboard& clipboard, platform::MonitorWindows& windows)
    : clipboard_(clipboard), windows_(windows) {}

Form2::~Form2() = default;

bool Form2::ClipboardSetFiles(const std::vector<std::string>& file_names) {
  clipboard_.clear();
  return clipboard_.putFileDrop(platform::buildDropFiles(file_names));
}

std::vector<std::string> Form2::ClipboardGetFiles() {
  if (!clipboard_.hasFormat(platform::kFormatFiles)) return {};
  return clipboard_.files().value_or(std::vector<std::string>{});
}

}  // namespace tonefield
