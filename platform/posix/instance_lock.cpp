/*
 * Claims a file by flock and keeps the descriptor in fd_ for as long as the lock is held; closing
 * it gives the lock up. The file's name carries the display, so copies on two displays, say :0 and
 * :1, do not exclude each other.
 */
#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::posix {
namespace {

// Keeps a display name usable as part of a file name.
std::string fileSafe(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
    // ":0" becomes "_0", and a slash cannot add a folder.
    out += plain ? ch : '_';
  }
  return out;
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // Set but empty counts as unset.
  return value && *value ? value : fallback;
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

InstanceLock::Claim InstanceLock::claim() {
  // flock ties a lock to the open file description, so a second open here would clash with this
  // object's own lock and report another holder.
  if (fd_ >= 0) return Claim::kHeld;
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    reason_ = "cannot open " + path_ + ": " + std::strerror(errno);
    return Claim::kUnavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only a lock held elsewhere proves that another copy runs.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Claim::kTakenByAnother;
    reason_ = "cannot lock " + path_ + ": " + std::strerror(error);
    return Claim::kUnavailable;
  }
  fd_ = fd;
  return Claim::kHeld;
}

std::string defaultInstanceLockPath(const std::string& program) {
  std::string folder = envOr("XDG_RUNTIME_DIR", "");
  if (folder.empty()) {
    // With TMPDIR unset and uid 1000, program "x" gets /tmp/x-1000.
    folder = envOr("TMPDIR", "/tmp") + "/" + program + "-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
  }
  const std::string display = envOr("WAYLAND_DISPLAY", envOr("DISPLAY", "nodisplay"));
  return folder + "/" + program + "-" + fileSafe(display) + ".lock";
}

}  // namespace platform::posix
