#include "platform/resample.h"

#include <soxr.h>

#include <cmath>

namespace platform {

bool resampleMono(const float* in, std::size_t frames, int fromRate, int toRate,
                  std::vector<float>& out) {
  // soxr may make a few frames more than the ratio gives.
  constexpr std::size_t kSlack = 16;
  const auto outFrames =
      static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * toRate / fromRate)) + kSlack;
  out.resize(outFrames);
  std::size_t done = 0;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const bool ok = soxr_oneshot(fromRate, toRate, 1, in, frames, nullptr, out.data(), outFrames,
                               &done, &io, &quality, nullptr) == nullptr;
  out.resize(ok ? done : 0);
  return ok;
}

}  // namespace platform
