// clipholder OWNER_WINDOW: copies the CLIPBOARD selection from OWNER_WINDOW
// (a window id), takes the selection over, writes the byte 'o' to standard
// output once it owns it, and serves the copy until another client takes
// the clipboard. Standard output is closed without that byte on failure.
//
// It detaches at once: the started process forks and ends, so the program
// that started it reaps a short-lived child and the holder itself is never
// its zombie; it lives on in the session it was started in.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "holder/selection_copy.h"
#include "holder/selection_server.h"
#include "holder/x_session.h"

namespace {

// How long the owner may take to answer one request while copying.
constexpr auto kPerRequest = std::chrono::milliseconds(500);

// Tells the starting program the outcome and lets go of its pipe.
void report(bool owned) {
  if (owned) {
    const char byte = 'o';
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, &byte, 1);
  }
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
}

bool parseWindow(const char* text, xcb_window_t& window) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 0);
  if (end == text || *end != '\0' || value == 0 || value > 0xffffffffUL) return false;
  window = static_cast<xcb_window_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  xcb_window_t owner = XCB_WINDOW_NONE;
  if (argc != 2 || !parseWindow(argv[1], owner)) {
    std::fprintf(stderr, "usage: clipholder OWNER_WINDOW\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child > 0) _exit(0);
  // Keeps no folder of the starting program busy.
  [[maybe_unused]] int ignored = chdir("/");

  holder::XSession x;
  if (!x.ok()) {
    report(false);
    return 1;
  }
  std::optional<holder::Snapshot> snapshot = holder::copySelection(x, owner, kPerRequest);
  if (!snapshot) {
    report(false);
    return 1;
  }
  holder::SelectionServer server(x, std::move(*snapshot));
  const bool owned = server.take(owner);
  report(owned);
  if (!owned) return 1;
  server.serve();
  return 0;
}
