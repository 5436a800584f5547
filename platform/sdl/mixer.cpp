#include "platform/sdl/mixer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::sdl {

namespace {

std::uint64_t packGain(StereoGain g) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(g.left)} |
         std::uint64_t{std::bit_cast<std::uint32_t>(g.right)} << 32;
}

StereoGain unpackGain(std::uint64_t bits) {
  return StereoGain{std::bit_cast<float>(static_cast<std::uint32_t>(bits)),
                    std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32))};
}

std::uint32_t serialOf(std::uint64_t word) {
  return static_cast<std::uint32_t>(word >> 32);
}

constexpr float kSampleScale = 1.0f / 32768.0f;

// Adds frames of a mono or stereo source to out with gains ramping from g0 by step per frame.
void addFrames(const std::int16_t* src, int channels, float* out, std::size_t frames, StereoGain g0,
               StereoGain step, std::size_t rampOffset) {
  for (std::size_t i = 0; i < frames; ++i) {
    const float k = static_cast<float>(rampOffset + i);
    const float gl = g0.left + step.left * k;
    const float gr = g0.right + step.right * k;
    const float l = src[i * static_cast<std::size_t>(channels)];
    const float r = channels == 2 ? src[i * 2 + 1] : l;
    out[2 * i] += l * gl;
    out[2 * i + 1] += r * gr;
  }
}

// Adds frames at constant gains; the common case, kept branch-free for speed.
void addFramesSteady(const std::int16_t* src, int channels, float* out, std::size_t frames,
                     StereoGain g) {
  if (channels == 2) {
    for (std::size_t i = 0; i < frames; ++i) {
      out[2 * i] += src[2 * i] * g.left;
      out[2 * i + 1] += src[2 * i + 1] * g.right;
    }
  } else {
    for (std::size_t i = 0; i < frames; ++i) {
      const float s = src[i];
      out[2 * i] += s * g.left;
      out[2 * i + 1] += s * g.right;
    }
  }
}

}  // namespace

Mixer::Mixer() {
  for (Slot& s : slots_) s.gain.store(packGain(StereoGain{}), std::memory_order_relaxed);
}

void Mixer::assign(int slot, const Pcm* pcm) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.pcm.store(pcm, std::memory_order_release);
  command(s, 0);
}

void Mixer::assign(int slot, SoundStream* stream) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.stream.store(stream, std::memory_order_release);
  command(s, 0);
}

void Mixer::release(int slot) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  command(s, 0);
  s.pcm.store(nullptr, std::memory_order_release);
  s.stream.store(nullptr, std::memory_order_release);
}

void Mixer::play(int slot, bool loop) {
  command(slots_[static_cast<std::size_t>(slot)], kPlaying | (loop ? kLoop : 0));
}

void Mixer::stop(int slot) {
  command(slots_[static_cast<std::size_t>(slot)], 0);
}

bool Mixer::playing(int slot) const {
  return (slots_[static_cast<std::size_t>(slot)].control.load(std::memory_order_acquire) &
          kPlaying) != 0;
}

void Mixer::setGain(int slot, StereoGain gain) {
  slots_[static_cast<std::size_t>(slot)].gain.store(packGain(gain), std::memory_order_release);
}

void Mixer::setAudible(bool audible) {
  audible_.store(audible, std::memory_order_release);
}

void Mixer::command(Slot& s, std::uint64_t flags) {
  std::uint64_t word = s.control.load(std::memory_order_relaxed);
  std::uint64_t next;
  do {
    next = (std::uint64_t{serialOf(word) + 1u} << 32) | flags;
  } while (!s.control.compare_exchange_weak(word, next, std::memory_order_acq_rel,
                                            std::memory_order_relaxed));
}

void Mixer::render(float* out, std::size_t frames) noexcept {
  // Pairs with the fence in SoundBank::retire, between a slot's release and its load of the
  // callback count: if that load comes before the end of the render before this one, this
  // render sees the release. The count's seq_cst increment alone does not order this render's
  // acquire loads of the slots against the release's stores.
  seqCstFence();
  std::memset(out, 0, frames * 2 * sizeof(float));
  for (Slot& s : slots_) mixSlot(s, out, frames);

  // Ramps the master gain over the buffer so focus changes do not click.
  const float target = audible_.load(std::memory_order_acquire) ? 1.0f : 0.0f;
  const float from = master_;
  const float step = frames ? (target - from) / static_cast<float>(frames) : 0.0f;
  for (std::size_t i = 0; i < frames; ++i) {
    const float m = from == target ? target : from + step * static_cast<float>(i + 1);
    out[2 * i] = std::clamp(out[2 * i] * m, -1.0f, 1.0f);
    out[2 * i + 1] = std::clamp(out[2 * i + 1] * m, -1.0f, 1.0f);
  }
  master_ = target;
  callbacksDone_.fetch_add(1, std::memory_order_seq_cst);
}

void Mixer::mixSlot(Slot& s, float* out, std::size_t frames) noexcept {
  const std::uint64_t word = s.control.load(std::memory_order_acquire);
  const std::uint32_t serial = serialOf(word);
  const StereoGain target = unpackGain(s.gain.load(std::memory_order_acquire));
  const bool fresh = serial != s.seenSerial;
  SoundStream* stream = s.stream.load(std::memory_order_acquire);
  if (fresh) {
    s.seenSerial = serial;
    s.position = 0;
    s.sounded = false;
    if (stream) s.cursor = stream->begin();
    s.current = target;  // a new start takes its gains at once
  }
  if ((word & kPlaying) == 0) return;
  const Pcm* pcm = stream ? nullptr : s.pcm.load(std::memory_order_acquire);
  const bool loop = (word & kLoop) != 0;

  const StereoGain g0{s.current.left * kSampleScale, s.current.right * kSampleScale};
  const StereoGain g1{target.left * kSampleScale, target.right * kSampleScale};
  const bool ramp = g0.left != g1.left || g0.right != g1.right;
  const float n = static_cast<float>(frames);
  const StereoGain step{(g1.left - g0.left) / n, (g1.right - g0.right) / n};
  s.current = target;

  const std::size_t length = stream ? stream->frames() : pcm ? pcm->frames : 0;
  const int channels = stream ? stream->channels() : pcm ? pcm->channels : 1;
  bool ended = length == 0;
  std::size_t done = 0;
  while (!ended && done < frames) {
    if (s.position >= length) {
      if (!loop) {
        ended = true;
        break;
      }
      s.position = 0;
    }
    std::size_t chunk = std::min(frames - done, length - s.position);
    const std::int16_t* src;
    if (stream) {
      src = stream->read(s.cursor, s.position, chunk, &chunk);
      if (!src) {
        // The decoder is behind: silence for the rest of the buffer. A start that has not
        // sounded yet only waits for its first frames.
        if (s.sounded) underruns_.fetch_add(1, std::memory_order_relaxed);
        break;
      }
    } else {
      src = pcm->samples.get() + s.position * static_cast<std::size_t>(channels);
    }
    if (ramp)
      addFrames(src, channels, out + 2 * done, chunk, g0, step, done + 1);
    else
      addFramesSteady(src, channels, out + 2 * done, chunk, g1);
    if (stream) stream->advance(s.cursor, chunk);
    s.sounded = true;
    s.position += chunk;
    done += chunk;
  }
  if (!ended && !loop && s.position >= length) ended = true;
  if (ended) {
    // Fails harmlessly when the window thread sent a new command meanwhile.
    std::uint64_t expected = word;
    s.control.compare_exchange_strong(expected, word & ~kPlaying, std::memory_order_acq_rel,
                                      std::memory_order_relaxed);
  }
}

}  // namespace platform::sdl
