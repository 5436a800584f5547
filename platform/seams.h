// The seams that Tonefield's logic receives, built once by main (or by a test
// from fakes). The struct holds references only: every object it names must
// outlive the Form1 built from it.
#pragma once

#include "platform/audio.h"
#include "platform/clipboard.h"
#include "platform/log.h"
#include "platform/monitor_window.h"
#include "platform/pointer.h"
#include "platform/process.h"
#include "platform/window.h"

namespace platform {

struct Seams {
  WindowSystem& window;
  AudioSystem& audio;
  Pointer& pointer;
  Clipboard& clipboard;
  ProcessStarter& process;
  MonitorWindows& monitor;
  Logger& log;
};

}  // namespace platform
