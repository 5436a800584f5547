// The diagnostic log: lines for whoever runs or tests the program, never for
// the user, who hears announcements instead.
#pragma once

#include <string>

namespace platform {

class Logger {
 public:
  Logger() = default;
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;
  virtual ~Logger() = default;

  // Writes one diagnostic line, given without its newline; text from outside
  // (file names, library messages) goes through logText first. Never fails
  // in a way the caller sees. Called on the window thread.
  virtual void log(const std::string& line) = 0;
};

}  // namespace platform
