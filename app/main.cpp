// Tonefield's entry point: builds every seam once, hands them to the main
// window's state, runs the start-up and then the event loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/qt_platform.h"

#include "platform/output/audio_output.h"
#include "platform/posix/process_starter.h"
#include "platform/posix/stderr_log.h"
#include "platform/qt/clipboard_handover.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_monitor_window.h"
#include "platform/qt/qt_pointer.h"
#include "platform/qt/qt_window_system.h"
#include "platform/seams.h"
#include "platform/sndfile/sndfile_reader.h"
#include "platform/sqlite/feature_cache_folder.h"
#include "platform/sqlite/sqlite_feature_cache.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/version.h"

int main(int argc, char* argv[]) {
  // Read before any window opens: --help, --version and a bad argument need no
  // display, and a bad folder ends the program at once.
  const app::CommandLine command = app::parseCommandLine({argv + 1, argv + argc});
  switch (command.action) {
    case app::CommandLine::Action::kShowHelp:
      std::fputs(app::helpText().c_str(), stdout);
      return 0;
    case app::CommandLine::Action::kShowVersion:
      std::printf("tonefield %s\n", tonefield::kVersionText);
      return 0;
    case app::CommandLine::Action::kFail:
      // The program's own answer to a bad command line, not a diagnostic.
      std::fprintf(stderr, "tonefield: %s\n", command.error.c_str());
      return 2;
    case app::CommandLine::Action::kRun:
      break;
  }
  // Read by Qt as the application is made.
  if (const char* platform = app::chosenQtPlatform(
          std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"))) {
    ::setenv("QT_QPA_PLATFORM", platform, 1);
  }
  QApplication application(argc, argv);
  platform::qt::keepPointerMovesCurrent();

  const auto log = platform::posix::makeStderrLogger("tonefield");
  platform::qt::QtWindowSystem window(*log);
  platform::qt::QtPointer pointer(window.mainWindow());
  pointer.captureOnWayland(window.mainWindow(), *log);
  const auto audio = platform::output::makeAudioSystem(*log);
  const auto clipboard = platform::qt::makeQtClipboard();
  const auto process = platform::posix::makeProcessStarter();
  const auto monitor = platform::qt::makeQtMonitorWindows();
  const platform::Seams seams{window, *audio, pointer, *clipboard, *process, *monitor, *log};

  // The selection stays pasteable after the program ends, served by the holder.
  platform::qt::ClipboardHandover handover(*clipboard, window.programFolder() + "/clipholder",
                                           *log);
  window.setBeforeEnd([&handover] { handover.handOver(); });

  // Made before the form: the form's background analysis reads it until the form goes.
  const auto soundReader = platform::sndfile::makeSndfileReader();
  // Opened by the analysis at its first use, on its own thread.
  const auto featureCache = platform::sqlite::makeSqliteFeatureCache(
      platform::sqlite::featureCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")));
  tonefield::Form1 form(seams, command.folder);
  form.options = command.options;
  form.soundReader = soundReader.get();
  form.featureCache = featureCache.get();
  window.mainWindow().setHandlers({
      .keyDown = [&form](int keyCode, int shift) { form.keyDown(keyCode, shift); },
      .mouseDown = [&form](int button, int shift) { form.mouseDown(button, shift); },
      .mouseMove = [&form](double x, double y) { form.mouseMove(x, y); },
      // Closing the window ends the program like Escape, without a goodbye.
      .closeRequested =
          [&form, &window] {
            form.stopAllVoices();
            window.endProgram();
          },
  });

  form.load();
  if (window.ended()) return 0;
  window.mainWindow().showFixedMaximized();
  return window.run();
}
