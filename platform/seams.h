// The seams that Tonefield's logic receives, built once by main (or by a test
// from fakes).
#pragma once

#include "platform/audio.h"
#include "platform/clipboard.h"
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
};

}  // namespace platform
