// Starting another program. Called on the window thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Names a process started by startStoppable; 0 names none.
using ProcessToken = std::uint64_t;

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts program directly (no shell) with args, detached: nothing waits for
  // it and it leaves no zombie. Returns false when it could not be started.
  virtual bool startDetached(const std::string& program, const std::vector<std::string>& args) = 0;
  // Starts program as startDetached does and keeps a way to end it: returns
  // its token, or 0 when it could not be started.
  virtual ProcessToken startStoppable(const std::string& program,
                                      const std::vector<std::string>& args) = 0;
  // True while the process of token runs; false once it has ended, and for 0.
  virtual bool running(ProcessToken token) = 0;
  // Asks the process of token to end (SIGTERM) and forgets the token; does
  // nothing once it has ended. Never waits.
  virtual void stop(ProcessToken token) = 0;
};

}  // namespace platform
