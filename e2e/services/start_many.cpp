// Starts PROGRAM once for each ARG, with that one argument, prints what the
// starts cost, and stays alive until its standard input ends, so that a test
// can look for zombie children meanwhile.
//   start_many [--qprocess] PROGRAM ARG...
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/qt_process.h"

int main(int argc, char** argv) {
  int first = 1;
  const bool viaQProcess = argc > 1 && std::strcmp(argv[1], "--qprocess") == 0;
  if (viaQProcess) ++first;
  if (argc <= first) {
    std::fprintf(stderr, "usage: start_many [--qprocess] PROGRAM ARG...\n");
    return 2;
  }
  const std::string program = argv[first];
  auto starter = platform::makeQtProcessStarter();
  int failed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = first + 1; i < argc; ++i) {
    const bool ok = viaQProcess ? QProcess::startDetached(QString::fromLocal8Bit(argv[first]),
                                                          {QString::fromLocal8Bit(argv[i])})
                                : starter->startDetached(program, {argv[i]});
    if (!ok) {
      std::fprintf(stderr, "start_many: could not start %s\n", program.c_str());
      ++failed;
    }
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  const int count = argc - first - 1;
  std::printf("%s: %d starts in %.1f ms, %.0f us a start\n",
              viaQProcess ? "QProcess::startDetached" : "posix_spawn + pidfd reaper", count,
              us / 1000, us / count);
  std::fflush(stdout);
  char sink[256];
  while (read(STDIN_FILENO, sink, sizeof sink) > 0) {
  }
  return failed == 0 ? 0 : 1;
}
