// The real audio seam: SDL2's audio subsystem (never its video), files
// decoded with libsndfile and resampled with libsoxr, and Tonefield's own mixer.
#pragma once

#include <memory>

#include "platform/audio.h"

namespace platform {

// Creates the audio system; nothing is opened until openDefaultDevice.
std::unique_ptr<AudioSystem> makeSdlAudioSystem();

}  // namespace platform
