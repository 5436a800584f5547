// The clipboard monitor's file-drop writer and reader.
#include "tonefield/unwired/form2.h"

#include "platform/dropfiles.h"

namespace tonefield {
namespace {

// Cuts name to fit the name buffer, never inside a UTF-8 sequence.
std::string fitNameBuffer(std::string name) {
  const std::size_t limit = kDropNameBufferBytes - 1;
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

}  // namespace

Form2::Form2(platform::Clipboard& clipboard, platform::MonitorWindows& windows,
             platform::WindowSystem& window)
    : clipboard_(clipboard), windows_(windows), windowSystem_(window) {}

Form2::~Form2() = default;

bool Form2::ClipboardSetFiles(const std::vector<std::string>& file_names) {
  clipboard_.clear();
  return clipboard_.putFileDrop(platform::buildDropFiles(file_names));
}

std::vector<std::string> Form2::ClipboardGetFiles() {
  if (!clipboard_.hasFormat(platform::kFormatFiles)) return {};
  auto names = clipboard_.files().value_or(std::vector<std::string>{});
  for (auto& name : names) name = fitNameBuffer(std::move(name));
  return names;
}

}  // namespace tonefield
