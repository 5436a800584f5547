#include "platform/qt/clipboard_handover.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <vector>

#include "platform/log_text.h"
#include "platform/posix/detached_spawn.h"
#include "platform/qt/x11_selection.h"

extern char** environ;

namespace platform::qt {
namespace {

// Starts the holder in a session of its own with default signals, its
// standard output the write end of the reply pipe; its pid, or -1.
pid_t spawnHolder(const std::string& path, std::uint32_t owner, int replyFd) {
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0) return -1;
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, replyFd, STDOUT_FILENO);
  posix_spawnattr_t attr;
  if (!posix::initDetachedSpawnAttributes(attr)) {
    posix_spawn_file_actions_destroy(&files);
    return -1;
  }
  std::string ownerText = std::to_string(owner);
  char* argv[] = {const_cast<char*>(path.c_str()), ownerText.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, path.c_str(), &files, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  return error == 0 ? pid : -1;
}

// The started process only forks the holder off and ends; collects it.
void reapStarter(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    const pid_t done = waitpid(pid, nullptr, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    usleep(1000);
  }
}

}  // namespace

ClipboardHandover::ClipboardHandover(QtClipboard& clipboard, std::string holderPath, Logger& log)
    : clipboard_(clipboard), holderPath_(std::move(holderPath)), log_(log) {}

bool ClipboardHandover::handOver(std::chrono::milliseconds timeout) {
  clipboard_.applyPendingClear();
  QClipboard* cb = qGuiApp ? QGuiApplication::clipboard() : nullptr;
  if (!cb || !cb->ownsClipboard()) return false;
  // The holder takes the selection over X; elsewhere the data ends with the
  // program, which is said once, as this runs once at the end.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    log_.log("the selection is not kept after exit on the " +
             logText(QGuiApplication::platformName().toStdString()) + " platform");
    return false;
  }
  const std::uint32_t owner = x11::clipboardOwner();
  if (owner == 0) return false;
  // Without a holder beside it, the clipboard ends with the program, as it
  // always does on X11.
  if (access(holderPath_.c_str(), X_OK) != 0) return false;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t pid = spawnHolder(holderPath_, owner, pipeFds[1]);
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    log_.log("cannot start " + logText(holderPath_));
    return false;
  }

  // Qt must see the selection go, or it would still try its own hand-over.
  bool owned = false, replied = false;
  QEventLoop loop;
  const auto settle = [&] {
    if (replied && (!owned || !cb->ownsClipboard())) loop.quit();
  };
  QSocketNotifier reply(pipeFds[0], QSocketNotifier::Read);
  QObject::connect(&reply, &QSocketNotifier::activated, [&] {
    char byte = 0;
    const ssize_t n = read(pipeFds[0], &byte, 1);
    if (n < 0 && errno == EINTR) return;
    reply.setEnabled(false);
    replied = true;
    owned = n == 1 && byte == 'o';
    settle();
  });
  QObject::connect(cb, &QClipboard::changed, &loop, [&](QClipboard::Mode) { settle(); });
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(static_cast<int>(timeout.count()));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  reply.setEnabled(false);
  close(pipeFds[0]);
  reapStarter(pid);
  return owned && !cb->ownsClipboard();
}

}  // namespace platform::qt
