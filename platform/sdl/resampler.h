// The resampler every decoding path uses: float (or 16-bit) frames in, 16-bit
// frames out, high quality, no dither.
#pragma once

#include <soxr.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::sdl {

// Frames of the file's far end fed to the resampler before its start (and of
// its start after its end), so a looping sound has no click at the seam.
constexpr std::size_t kPrimeFrames = 4096;

struct SoxrCloser {
  void operator()(soxr* s) const { soxr_delete(s); }
};
using Resampler = std::unique_ptr<soxr, SoxrCloser>;

// Returns the frames of priming for a file of total frames: kPrimeFrames
// rounded down to a whole number of the rates' common period where one fits,
// so that the output dropped for the priming is a whole number of frames and
// the output keeps the file's own timing.
std::size_t primeFrames(int inRate, int outRate, std::size_t total);

// Null with *error set when soxr refuses. With shortsIn, takes 16-bit frames, which
// it converts to exactly the floats libsndfile would give for them.
Resampler makeResampler(int inRate, int outRate, std::size_t channels, std::string* error,
                        bool shortsIn = false);

// Converts a float sample of full scale 1 to 16 bits, clipping.
std::int16_t toInt16(float v);

}  // namespace platform::sdl
