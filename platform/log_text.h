// Text made safe for one line of a log: file names may hold any byte.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes control bytes and DEL as \xNN and a backslash as \\, so the text
// stays on one line and cannot steer a terminal; every other byte is kept.
std::string logText(std::string_view text);

}  // namespace platform
