// The audio seam on PipeWire's own protocol: one playback stream named
// "Tonefield", float stereo at 48 kHz, mixed by the shared mixer in the
// stream's process callback on PipeWire's data thread.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/log.h"

namespace platform::pipewire {

// Opens a stream to the default output when a PipeWire server answers and has an audio
// output (an Audio/Sink node); a PipeWire without outputs, as one that runs beside
// PulseAudio for screen sharing, is not used. Null otherwise, with the reason in *why.
// log takes the load failures; it must outlive the device and its sounds.
std::unique_ptr<AudioDevice> openPipeWireDevice(Logger& log, std::string* why);

}  // namespace platform::pipewire
