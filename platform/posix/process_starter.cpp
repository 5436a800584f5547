#include "platform/posix/process_starter.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/posix/detached_spawn.h"

extern char** environ;

namespace platform::posix {
namespace {

// Calls the system directly: this C library's pidfd header lacks C linkage.
int openPidfd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Waits on the pidfds of the started children and collects each one as it
// ends. A pipe wakes it for new children and for the stop. Children still
// running when it goes are left to be collected when this program ends.
class Reaper {
 public:
  Reaper() {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) thread_ = std::thread([this] { run(); });
  }
  ~Reaper() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    poke();
    thread_.join();
    for (int fd : watched_) close(fd);
    for (int fd : incoming_) close(fd);
    close(wake_[0]);
    close(wake_[1]);
  }
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;

  // Takes over the child; without a pidfd, a thread of its own waits for it.
  void adopt(pid_t pid) {
    const int fd = openPidfd(pid);
    if (fd < 0 || !thread_.joinable()) {
      if (fd >= 0) close(fd);
      std::thread([pid] { waitBlocking(pid); }).detach();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(fd);
    }
    poke();
  }

 private:
  void poke() {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(wake_[1], &byte, 1);
  }

  static void waitBlocking(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  void run() {
    std::vector<pollfd> fds;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        watched_.insert(watched_.end(), incoming_.begin(), incoming_.end());
        incoming_.clear();
      }
      fds.assign(1, pollfd{wake_[0], POLLIN, 0});
      for (int fd : watched_) fds.push_back(pollfd{fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) {
        char sink[64];
        while (read(wake_[0], sink, sizeof sink) > 0) {
        }
      }
      std::vector<int> alive;
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) {
          alive.push_back(fds[i].fd);
          continue;
        }
        siginfo_t info{};
        waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(fds[i].fd), &info, WEXITED);
        close(fds[i].fd);
      }
      watched_.swap(alive);
    }
  }

  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<int> incoming_;  // guarded by mutex_
  std::vector<int> watched_;   // the reaper thread's own
  std::thread thread_;
};

class PosixProcessStarter final : public ProcessStarter {
 public:
  ~PosixProcessStarter() override {
    for (const auto& [token, fd] : stoppable_) close(fd);
  }

  bool startDetached(const std::string& program, const std::vector<std::string>& args) override {
    const pid_t pid = spawn(program, args);
    if (pid <= 0) return false;
    reaper_.adopt(pid);
    return true;
  }

  // Keeps a pidfd of its own: unlike the pid, it can never name another
  // process once the reaper has collected this one.
  ProcessToken startStoppable(const std::string& program,
                              const std::vector<std::string>& args) override {
    const pid_t pid = spawn(program, args);
    if (pid <= 0) return 0;
    const int fd = openPidfd(pid);
    reaper_.adopt(pid);
    if (fd < 0) return 0;
    forgetEnded();
    const ProcessToken token = ++lastToken_;
    stoppable_.emplace(token, fd);
    return token;
  }

  bool running(ProcessToken token) override {
    const auto at = stoppable_.find(token);
    return at != stoppable_.end() && !ended(at->second);
  }

  void stop(ProcessToken token) override {
    const auto at = stoppable_.find(token);
    if (at == stoppable_.end()) return;
    syscall(SYS_pidfd_send_signal, at->second, SIGTERM, nullptr, 0);
    close(at->second);
    stoppable_.erase(at);
  }

 private:
  // Spawns in a session of its own with default signals and mask, so the
  // child outlives this program and its terminal. Returns 0 on failure.
  static pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    if (!initDetachedSpawnAttributes(attr)) return 0;
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? pid : 0;
  }

  // A pidfd turns readable when its process has ended.
  static bool ended(int pidfd) {
    pollfd p{pidfd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

  void forgetEnded() {
    std::erase_if(stoppable_, [](const auto& entry) {
      if (!ended(entry.second)) return false;
      close(entry.second);
      return true;
    });
  }

  Reaper reaper_;
  ProcessToken lastToken_ = 0;
  std::map<ProcessToken, int> stoppable_;  // token -> pidfd
};

}  // namespace

std::unique_ptr<ProcessStarter> makeProcessStarter() {
  return std::make_unique<PosixProcessStarter>();
}

}  // namespace platform::posix
