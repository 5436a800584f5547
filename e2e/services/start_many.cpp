// Starts PROGRAM once for each ARG, with that one argument, prints what the
// starts cost, and stays alive until its standard input ends, so that a test
// can look for zombie children meanwhile. With --announce, PROGRAM must be a
// folder's voxlet and each ARG is announced the way Tonefield does it.
//   start_many [--qprocess|--announce] PROGRAM ARG...
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/posix/process_starter.h"
#include "platform/posix/stderr_log.h"
#include "tonefield/core/form1.h"

int main(int argc, char** argv) {
  int first = 1;
  const bool viaQProcess = argc > 1 && std::strcmp(argv[1], "--qprocess") == 0;
  const bool viaAnnounce = argc > 1 && std::strcmp(argv[1], "--announce") == 0;
  if (viaQProcess || viaAnnounce) ++first;
  if (argc <= first) {
    std::fprintf(stderr, "usage: start_many [--qprocess] PROGRAM ARG...\n");
    return 2;
  }
  const std::string program = argv[first];
  auto starter = platform::posix::makeProcessStarter();
  // Every seam but process start is a fake: only the announcement path runs.
  platform::fake::FakePlatform fake;
  platform::Seams seams = fake.seams();
  // Failed starts are reported on stderr, as the program does.
  const auto log = platform::posix::makeStderrLogger("tonefield");
  const platform::Seams announceSeams{seams.window, seams.audio,   seams.pointer, seams.clipboard,
                                      *starter,     seams.monitor, *log};
  tonefield::Form1 form(announceSeams);
  form.programFolder = program.substr(0, program.rfind('/'));
  int failed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = first + 1; i < argc; ++i) {
    bool ok = true;
    if (viaAnnounce) {
      form.announce(argv[i]);  // reports a failed start on stderr itself
    } else if (viaQProcess) {
      ok = QProcess::startDetached(QString::fromLocal8Bit(argv[first]),
                                   {QString::fromLocal8Bit(argv[i])});
    } else {
      ok = starter->startDetached(program, {argv[i]});
    }
    if (!ok) {
      std::fprintf(stderr, "start_many: could not start %s\n", program.c_str());
      ++failed;
    }
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  const int count = argc - first - 1;
  std::printf("%s: %d starts in %.1f ms, %.0f us a start\n",
              viaAnnounce   ? "announce"
              : viaQProcess ? "QProcess::startDetached"
                            : "posix_spawn + pidfd reaper",
              count, us / 1000, us / count);
  std::fflush(stdout);
  char sink[256];
  while (read(STDIN_FILENO, sink, sizeof sink) > 0) {
  }
  return failed == 0 ? 0 : 1;
}
