/*
 * Sizes the priming for a pair of rates, builds the soxr converter and turns single floats into
 * 16-bit samples.
 */
#include "platform/sdl/resampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform::sdl {

std::size_t primeFrames(int inRate, int outRate, std::size_t total) {
  const auto inStep = static_cast<std::size_t>(inRate / std::gcd(inRate, outRate));
  // 44100 to 48000 has gcd 300, so inStep is 147 and 27 periods fit: 3969 frames in, exactly 4320
  // out.
  const std::size_t prime = inStep <= kPrimeFrames ? kPrimeFrames / inStep * inStep : kPrimeFrames;
  return std::min(prime, total);
}

Resampler makeResampler(int inRate, int outRate, std::size_t channels, std::string* error,
                        bool shortsIn) {
  soxr_io_spec_t format = soxr_io_spec(shortsIn ? SOXR_INT16_I : SOXR_FLOAT32_I, SOXR_INT16_I);
  format.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t err = nullptr;
  Resampler resampler(soxr_create(inRate, outRate, channels, &err, &format, &quality, nullptr));
  if (err || !resampler) {
    *error = std::string("cannot resample: ") + (err ? err : "unknown error");
    resampler.reset();
  }
  return resampler;
}

std::int16_t toInt16(float v) {
  // Clamps before rounding, since 1.0 scales to 32768, one more than 16 bits hold.
  return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

}  // namespace platform::sdl
