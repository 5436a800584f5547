// The audio system the programs use: PipeWire's own stream when that server
// has an audio output, else a PulseAudio stream when a PulseAudio server (or
// PipeWire's service of its protocol) answers, else SDL's drivers for ALSA and
// the rest. SDL_AUDIODRIVER set by the user chooses SDL, with that driver.
#pragma once

#include <memory>

#include "platform/audio.h"
#include "platform/log.h"

namespace platform::output {

// Nothing is opened until openDefaultDevice. log takes why no output opened and which files
// failed to load; it must outlive the system and every device and sound made from it.
std::unique_ptr<AudioSystem> makeAudioSystem(Logger& log);

}  // namespace platform::output
