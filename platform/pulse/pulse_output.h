// The audio seam on PulseAudio's protocol (libpulse's threaded main loop): one
// playback stream named "Tonefield", float stereo at 48 kHz, with a short
// buffer, filled by the shared mixer from the stream's write callback.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/log.h"

namespace platform::pulse {

// Opens a stream to the default sink when a PulseAudio server (or PipeWire's service of that
// protocol) answers; never starts a server. Null otherwise, with the reason in *why. log
// takes the load failures; it must outlive the device and its sounds.
std::unique_ptr<AudioDevice> openPulseDevice(Logger& log, std::string* why);

}  // namespace platform::pulse
