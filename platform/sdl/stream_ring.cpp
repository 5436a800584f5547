#include "platform/sdl/stream_ring.h"

#include <algorithm>

namespace platform::sdl {

StreamRing::StreamRing(std::size_t frames, int channels)
    : data_(new std::int16_t[frames * static_cast<std::size_t>(channels)]()),
      capacity_(frames),
      channels_(static_cast<std::size_t>(channels)) {}

void StreamRing::publish(std::uint32_t epoch, std::uint64_t start) {
  epoch_ = epoch & kEpochMask;
  start_ = start;
  // Release: every commit before it happens before a consumer's acquire load that sees
  // this value, so that consumer's later load of write_ gives at least start.
  epochStart_.store(std::uint64_t{epoch_} << kIndexBits | (start & kIndexMask),
                    std::memory_order_release);
}

void StreamRing::beginEpoch(std::uint32_t epoch) {
  // Relaxed: only the producer stores write_.
  publish(epoch, write_.load(std::memory_order_relaxed));
}

std::size_t StreamRing::writable() const {
  // Acquire on read_: pairs with the consumer's release stores, so the frames it has
  // consumed are read before the producer writes over them.
  const std::uint64_t r = read_.load(std::memory_order_acquire);
  // Relaxed: the producer stores write_ itself; another thread loads it after read_, so
  // it sees at least r (the consumer loaded that write count before storing r), but
  // possibly more than a ring ahead of it, hence the bound.
  const std::uint64_t used = write_.load(std::memory_order_relaxed) - r;
  return capacity_ - static_cast<std::size_t>(std::min<std::uint64_t>(used, capacity_));
}

std::int16_t* StreamRing::writeSpan(std::size_t* frames) {
  const std::uint64_t w = write_.load(std::memory_order_relaxed);
  const std::size_t at = static_cast<std::size_t>(w % capacity_);
  *frames = std::min(writable(), capacity_ - at);
  return data_.get() + at * channels_;
}

void StreamRing::commit(std::size_t frames) {
  const std::uint64_t w = write_.load(std::memory_order_relaxed) + frames;
  // Release: the frames written into the span are visible to a consumer that loads this
  // count with acquire.
  write_.store(w, std::memory_order_release);
  // The consumer reads the start modulo 2^40 against the write count. A start a whole
  // ring behind the write count skips nothing for any reader, so an epoch that lasts
  // (some 130 days at 48 kHz) has its start moved up before the modulus could mislead.
  if (w - start_ > (kIndexMask >> 1)) publish(epoch_, w - capacity_);
}

const std::int16_t* StreamRing::readSpan(std::uint32_t epoch, std::size_t* frames) {
  *frames = 0;
  // The epoch before the write count: acquire pairs with publish's release, so the write
  // count loaded next is at least this epoch's start.
  const std::uint64_t published = epochStart_.load(std::memory_order_acquire);
  // Acquire: pairs with commit's release, so the frames below w are there to read.
  const std::uint64_t w = write_.load(std::memory_order_acquire);
  // Acquire again: an epoch begun before any commit counted in w happens before that
  // commit, so this load would see it (read-read coherence). Unchanged, every frame from
  // the start up to w belongs to the published epoch. Changed, the producer has just
  // begun an epoch: nothing this time, the next call sees it settled.
  if (epochStart_.load(std::memory_order_acquire) != published) return nullptr;
  // Relaxed: only the consumer stores read_.
  std::uint64_t r = read_.load(std::memory_order_relaxed);
  // The start unwrapped: the producer keeps it within 2^39 frames of the write count.
  const std::uint64_t start = w - ((w - published) & kIndexMask);
  const auto producers = static_cast<std::uint32_t>(published >> kIndexBits);
  const std::uint32_t mine = epoch & kEpochMask;
  if (producers != mine) {
    // Asked for an epoch the producer has not begun: every frame up to w is older. Asked
    // for an older one: only the frames below the start are, and no reader wants them.
    const bool newer = ((mine - producers) & kEpochMask) < (kEpochMask >> 1);
    const std::uint64_t drop = newer ? w : start;
    // Release: the consumer's reads of frames it consumed before come before the
    // producer writes over them (as in consume).
    if (r < drop) read_.store(drop, std::memory_order_release);
    return nullptr;
  }
  if (r < start) {
    r = start;
    read_.store(r, std::memory_order_release);  // as in consume
  }
  if (r == w) return nullptr;
  const std::size_t at = static_cast<std::size_t>(r % capacity_);
  *frames = static_cast<std::size_t>(std::min<std::uint64_t>(w - r, capacity_ - at));
  return data_.get() + at * channels_;
}

void StreamRing::consume(std::size_t frames) {
  // Release: the frames read are read before the producer, loading read_ with acquire in
  // writable, writes over them. Relaxed load: only the consumer stores read_.
  read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

}  // namespace platform::sdl
