// A per-user, per-desktop lock held for the life of the process. The kernel
// drops it when the holder ends, so a crashed run leaves no stale lock.
#pragma once

#include <string>

namespace platform::posix {

class InstanceLock {
 public:
  explicit InstanceLock(std::string path) : path_(std::move(path)) {}
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  enum class Claim {
    kHeld,            // this process holds the lock
    kTakenByAnother,  // another process holds it
    kUnavailable,     // no lock could be taken; unavailableReason() says why
  };

  // Takes the lock, or reports who has it or why none can be had.
  Claim claim();
  const std::string& path() const { return path_; }
  // Why the last claim was kUnavailable: the call that failed and the
  // system's message, e.g. "cannot open /run/x.lock: Permission denied".
  const std::string& unavailableReason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
  int fd_ = -1;
};

// Returns the lock file for program on this user's desktop: in
// $XDG_RUNTIME_DIR (else the temporary folder), named after the display.
std::string defaultInstanceLockPath(const std::string& program);

}  // namespace platform::posix
