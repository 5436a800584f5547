/*
 * Turns a whole buffer of interleaved floats into 16-bit PCM in one call: it checks the input,
 * then either converts sample by sample when the rates match or runs soxr once over everything.
 * out is emptied first and filled only after the last step that can fail.
 */
#include "platform/sdl/frames_pcm.h"

#include <soxr.h>

#include <cmath>

#include "platform/sdl/resampler.h"

namespace platform::sdl {

namespace {

constexpr int kMaxRate = 1'000'000;

}  // namespace

bool framesToPcm(const std::vector<float>& samples, int channels, int rate, int outputRate,
                 Pcm& out, std::string* error) {
  out = Pcm{};
  if (channels != 1 && channels != 2) {
    *error = "unsupported channel count " + std::to_string(channels);
    return false;
  }
  if (rate < 1 || rate > kMaxRate || outputRate < 1) {
    *error = "unsupported sample rate " + std::to_string(rate);
    return false;
  }
  const auto oc = static_cast<std::size_t>(channels);
  const std::size_t frames = samples.size() / oc;
  // Five samples in two channels make two frames with one left over, which is refused rather than
  // cut short.
  if (frames == 0 || samples.size() % oc != 0) {
    *error = "no whole frames";
    return false;
  }
  if (rate == outputRate) {
    out.samples = std::make_unique<std::int16_t[]>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) out.samples[i] = toInt16(samples[i]);
    out.frames = frames;
    out.channels = channels;
    return true;
  }
  // A one-shot sound: resampled whole, the filter's flush included.
  const auto length = static_cast<std::size_t>(
      std::llround(static_cast<double>(frames) * outputRate / static_cast<double>(rate)));
  auto converted = std::make_unique<std::int16_t[]>(length * oc);
  soxr_io_spec_t format = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
  // soxr would otherwise add dither noise when it reduces to 16 bits.
  format.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  std::size_t taken = 0, made = 0;
  if (const soxr_error_t e =
          soxr_oneshot(rate, outputRate, oc, samples.data(), frames, &taken, converted.get(),
                       length, &made, &format, &quality, nullptr)) {
    *error = std::string("cannot resample: ") + e;
    return false;
  }
  // A very short sound can round to nothing: one frame from 48000 to 8000 Hz gives a length of
  // 0.17, so 0.
  if (made == 0) {
    *error = "no frames at the device rate";
    return false;
  }
  out.samples = std::move(converted);
  out.frames = made;
  out.channels = channels;
  return true;
}

}  // namespace platform::sdl
