// The playback stream's format and buffer, shared by the output and by the
// benchmark client that measures what a stream of these settings costs alone.
#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>

namespace platform::pulse {

constexpr int kRate = 48000;
constexpr std::uint32_t kFrameBytes = 2 * sizeof(float);
// The stream holds 8 ms of the mix and is asked for more each time 4 ms have played, early
// (the sink keeps its own latency instead of following the stream's): the server reports
// 12 ms + 1.7 ms for the stream, Tonefield wakes about 260 times a second, and the server spends
// 12.5 % of a core on it. Letting the sink follow a 12 ms target (ADJUST_LATENCY) reported 9.4 ms
// at 3.4 % for Tonefield but cost the server 40 % of a core, woken as often as the sink's buffer
// is that short; the whole listening then cost more than twice as much.
//
// Each time the server reports an underflow (it ran out of the mix and played silence, the output
// thread not having been woken in time), the target doubles, up to three times the first (the
// server then reports 36 ms): a loaded machine clicks once or twice instead of on and on, and an
// idle one keeps the short buffer.
constexpr std::uint32_t kTargetFrames = 384;
constexpr std::uint32_t kLongestTargetFrames = 3 * kTargetFrames;
constexpr auto kStreamFlags = static_cast<pa_stream_flags_t>(PA_STREAM_EARLY_REQUESTS);

inline pa_sample_spec sampleSpec() {
  pa_sample_spec sample{};
  sample.format = PA_SAMPLE_FLOAT32LE;
  sample.rate = kRate;
  sample.channels = 2;
  return sample;
}

// Asks for the target with requests each half of it.
inline pa_buffer_attr attributesFor(std::uint32_t targetFrames) {
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = targetFrames * kFrameBytes;
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = targetFrames / 2 * kFrameBytes;
  attr.fragsize = static_cast<std::uint32_t>(-1);
  return attr;
}

}  // namespace platform::pulse
