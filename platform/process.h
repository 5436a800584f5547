// Starting another program. Called on the window thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts program directly (no shell) with args, detached: nothing waits for
  // it and it leaves no zombie. Returns false when it could not be started.
  virtual bool startDetached(const std::string& program, const std::vector<std::string>& args) = 0;
};

}  // namespace platform
