// A bounded single-producer, single-consumer ring of 16-bit frames between a
// decoder thread and the audio thread. Preallocated; neither side locks,
// allocates or waits. Frames are tagged by an epoch, so that a restart can
// discard what was decoded for the previous start without the producer ever
// writing over frames the consumer may be reading.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::sdl {

class StreamRing {
 public:
  StreamRing(std::size_t frames, int channels);
  StreamRing(const StreamRing&) = delete;
  StreamRing& operator=(const StreamRing&) = delete;

  std::size_t capacity() const { return capacity_; }

  // Producer. Frames committed from now on belong to epoch.
  void beginEpoch(std::uint32_t epoch);
  // Producer. Free room in frames; frames of an older epoch take room until
  // the consumer drops them.
  std::size_t writable() const;
  // Producer. The contiguous free room, at most writable() frames.
  std::int16_t* writeSpan(std::size_t* frames);
  void commit(std::size_t frames);

  // Consumer. The contiguous frames of epoch ready to read; drops every frame of
  // an older epoch first.
  const std::int16_t* readSpan(std::uint32_t epoch, std::size_t* frames);
  void consume(std::size_t frames);

 private:
  static constexpr int kIndexBits = 40;
  static constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;

  std::unique_ptr<std::int16_t[]> data_;
  std::size_t capacity_;
  std::size_t channels_;
  // Frame counts since the start, never wrapped; the slot is the count modulo capacity.
  alignas(64) std::atomic<std::uint64_t> write_{0};
  // The epoch (high bits) and the write count at which its frames begin.
  std::atomic<std::uint64_t> epochStart_{0};
  alignas(64) std::atomic<std::uint64_t> read_{0};
};

}  // namespace platform::sdl
