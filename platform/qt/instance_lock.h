// A per-user, per-desktop lock held for the life of the process. The kernel
// drops it when the holder ends, so a crashed run leaves no stale lock.
#pragma once

#include <string>

namespace platform::qt {

class InstanceLock {
 public:
  explicit InstanceLock(std::string path) : path_(std::move(path)) {}
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  // Takes the lock; false when another holder has it or the file cannot be made.
  bool claim();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// Returns the lock file for program on this user's desktop: in
// $XDG_RUNTIME_DIR (else the temporary folder), named after the display.
std::string defaultInstanceLockPath(const std::string& program);

}  // namespace platform::qt
