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
// drivers, when not null, is the list of SDL drivers to try (unless SDL_AUDIODRIVER names one);
// null tries PipeWire's, then SDL's others in SDL's order.
std::unique_ptr<AudioSystem> makeSdlAudioSystem(Logger& log, const char* drivers = nullptr);

// SDL's drivers that reach the sound card without a sound server, in SDL's order.
inline constexpr const char* kDriversWithoutServers = "alsa,sndio,dsp";

}  // namespace platform::sdl
