#include "platform/resample.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {
namespace {

struct SoxrDeleter {
  void operator()(soxr* s) const { soxr_delete(s); }
};

}  // namespace

bool resampleMono(const float* in, std::size_t frames, int fromRate, int toRate,
                  std::vector<float>& out) {
  // soxr may make a few frames more than the ratio gives.
  constexpr std::size_t kSlack = 16;
  // The input goes in a piece at a time: soxr copies what it is given, and
  // the whole of a long signal would be held twice.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  const auto outFrames =
      static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * toRate / fromRate)) + kSlack;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_error_t error = nullptr;
  const std::unique_ptr<soxr, SoxrDeleter> resampler(
      soxr_create(fromRate, toRate, 1, &error, &io, &quality, nullptr));
  if (error) {
    out.clear();
    return false;
  }
  out.resize(outFrames);
  std::size_t used = 0, made = 0;
  do {
    const std::size_t piece = std::min(kPiece, frames - used);
    // The last piece, its length complemented, also ends the signal.
    const std::size_t length = used + piece == frames ? ~piece : piece;
    std::size_t taken = 0, done = 0;
    error = soxr_process(resampler.get(), in + used, length, &taken, out.data() + made,
                         outFrames - made, &done);
    if (taken == 0 && piece > 0) error = "soxr took no input";
    used += taken;
    made += done;
  } while (!error && used < frames);
  out.resize(error ? 0 : made);
  return !error;
}

}  // namespace platform
