// Decoded sound data as the mixer plays it: 16-bit samples at the device
// rate, one or two interleaved channels. Immutable once handed to the mixer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::sdl {

struct Pcm {
  std::unique_ptr<std::int16_t[]> samples;  // frames * channels, interleaved
  std::size_t frames = 0;
  int channels = 0;  // 1 (mono) or 2 (left, right)
};

}  // namespace platform::sdl
