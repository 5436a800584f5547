// The program's diagnostic log on standard error.
#pragma once

#include <memory>
#include <string>

#include "platform/log.h"

namespace platform::posix {

// Returns a log that writes each line to stderr at once as "program: line",
// whole, in one write of the C library's stream.
std::unique_ptr<Logger> makeStderrLogger(std::string program);

}  // namespace platform::posix
