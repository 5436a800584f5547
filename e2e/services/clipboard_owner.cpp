// Puts a file drop of its arguments on the clipboard, the way the selection
// export does, says "ready" and stays the clipboard's owner until its
// standard input ends.
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dropfiles.h"
#include "platform/qt/qt_clipboard.h"

// Ignores the D-Bus library's one allocation that Qt leaves at exit, so the
// sanitizer build checks only this program's own memory.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so";
}

int main(int argc, char** argv) {
  // Takes the names before Qt can read any of them as its own options.
  const std::vector<std::string> names(argv + 1, argv + argc);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);

  auto clipboard = platform::qt::makeQtClipboard();
  clipboard->clear();
  if (!clipboard->putFileDrop(platform::buildDropFiles(names))) {
    std::fprintf(stderr, "clipboard_owner: the clipboard could not be taken\n");
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char sink[256];
    if (read(STDIN_FILENO, sink, sizeof sink) <= 0) app.quit();
  });
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
