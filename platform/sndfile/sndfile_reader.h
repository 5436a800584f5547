// The decoding seam of the sound analysis on libsndfile.
#pragma once

#include <memory>

#include "platform/sound_reader.h"

namespace platform::sndfile {

std::unique_ptr<SoundReader> makeSndfileReader();

}  // namespace platform::sndfile
