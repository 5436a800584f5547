// The real audio seam: SDL2's audio subsystem (never its video), files
// decoded with libsndfile and resampled with libsoxr, and Tonefield's own mixer.
#pragma once

#include <memory>

#include "platform/audio.h"
#include "platform/log.h"

namespace platform::sdl {

// Creates the audio system; nothing is opened until openDefaultDevice. log
// takes why no device opened and which files failed to load; it must outlive
// the system and every device and sound made from it.
std::unique_ptr<AudioSystem> makeSdlAudioSystem(Logger& log);

}  // namespace platform::sdl
