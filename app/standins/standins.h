// TEMPORARY STAND-INS, to be swapped at merge for the real seams: the SDL
// audio system (platform/sdl) and the Qt clipboard, process starter and
// clipboard monitor window (platform/qt). Nothing else may depend on them.
#pragma once

#include <memory>

#include "platform/audio.h"
#include "platform/clipboard.h"
#include "platform/monitor_window.h"
#include "platform/process.h"

namespace standins {

// Opens the default SDL output device to learn whether there is one; its
// sounds are silent.
std::unique_ptr<platform::AudioSystem> makeAudioSystem();
// Holds nothing and offers nothing.
std::unique_ptr<platform::Clipboard> makeClipboard();
// Starts programs detached through QProcess.
std::unique_ptr<platform::ProcessStarter> makeProcessStarter();
// Creates windows that keep no state and show nothing.
std::unique_ptr<platform::MonitorWindows> makeMonitorWindows();

}  // namespace standins
