// Puts a file drop of its arguments on the clipboard, says "ready", and at
// the first line on standard input hands the clipboard to the holder (the
// path in $CLIPHOLDER) as Tonefield does at its end, then says "handed MS"
// or "kept MS" with the milliseconds the hand-over took. It ends when its
// standard input ends.
#include <unistd.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dropfiles.h"
#include "platform/posix/stderr_log.h"
#include "platform/qt/clipboard_handover.h"
#include "platform/qt/qt_clipboard.h"

// Ignores the D-Bus library's one allocation that Qt leaves at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so";
}

int main(int argc, char** argv) {
  const std::vector<std::string> names(argv + 1, argv + argc);
  const char* holder = std::getenv("CLIPHOLDER");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);

  auto clipboard = platform::qt::makeQtClipboard();
  clipboard->clear();
  if (!holder || !clipboard->putFileDrop(platform::buildDropFiles(names))) {
    std::fprintf(stderr, "handover_owner: no holder named, or no clipboard\n");
    return 1;
  }
  const auto log = platform::posix::makeStderrLogger("handover_owner");
  platform::qt::ClipboardHandover handover(*clipboard, holder, *log);
  bool handed = false;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char sink[256];
    if (read(STDIN_FILENO, sink, sizeof sink) <= 0) {
      app.quit();
      return;
    }
    if (handed) return;
    handed = true;
    QElapsedTimer took;
    took.start();
    const bool ok = handover.handOver();
    std::printf("%s %lld\n", ok ? "handed" : "kept", static_cast<long long>(took.elapsed()));
    std::fflush(stdout);
  });
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
