#include "platform/sdl/stream_ring.h"

#include <algorithm>

namespace platform::sdl {

StreamRing::StreamRing(std::size_t frames, int channels)
    : data_(new std::int16_t[frames * static_cast<std::size_t>(channels)]()),
      capacity_(frames),
      channels_(static_cast<std::size_t>(channels)) {}

void StreamRing::beginEpoch(std::uint32_t epoch) {
  const std::uint64_t start = write_.load(std::memory_order_relaxed);
  // Published before any frame of the epoch: a consumer that sees such a frame's count
  // sees the epoch too, so a consumer that sees an older epoch drops only older frames.
  epochStart_.store(std::uint64_t{epoch} << kIndexBits | (start & kIndexMask),
                    std::memory_order_release);
}

std::size_t StreamRing::writable() const {
  const std::uint64_t used =
      write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire);
  return capacity_ - static_cast<std::size_t>(std::min<std::uint64_t>(used, capacity_));
}

std::int16_t* StreamRing::writeSpan(std::size_t* frames) {
  const std::uint64_t w = write_.load(std::memory_order_relaxed);
  const std::size_t at = static_cast<std::size_t>(w % capacity_);
  *frames = std::min(writable(), capacity_ - at);
  return data_.get() + at * channels_;
}

void StreamRing::commit(std::size_t frames) {
  write_.store(write_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

const std::int16_t* StreamRing::readSpan(std::uint32_t epoch, std::size_t* frames) {
  *frames = 0;
  const std::uint64_t w = write_.load(std::memory_order_acquire);
  const std::uint64_t published = epochStart_.load(std::memory_order_acquire);
  std::uint64_t r = read_.load(std::memory_order_relaxed);
  const auto mine = static_cast<std::uint32_t>(std::uint64_t{epoch} & (kIndexMask >> 16));
  if (static_cast<std::uint32_t>(published >> kIndexBits) != mine) {
    // Everything up to w is older than the epoch asked for.
    if (r != w) read_.store(w, std::memory_order_release);
    return nullptr;
  }
  const std::uint64_t start = published & kIndexMask;
  if ((r & kIndexMask) < start) {
    r += start - (r & kIndexMask);
    read_.store(r, std::memory_order_release);
  }
  const std::size_t at = static_cast<std::size_t>(r % capacity_);
  *frames = static_cast<std::size_t>(std::min<std::uint64_t>(w - r, capacity_ - at));
  return data_.get() + at * channels_;
}

void StreamRing::consume(std::size_t frames) {
  read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

}  // namespace platform::sdl
