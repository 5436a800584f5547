// Frames made in memory as the mixer plays them: float samples resampled to
// the device rate and turned to 16 bits, decoded whole.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl/pcm.h"

namespace platform::sdl {

// Converts interleaved float samples (full scale 1) of channels (1 or 2) at
// rate to outputRate. False with *error set for bad input or a resampler
// failure; out is then left empty.
bool framesToPcm(const std::vector<float>& samples, int channels, int rate, int outputRate,
                 Pcm& out, std::string* error);

}  // namespace platform::sdl
