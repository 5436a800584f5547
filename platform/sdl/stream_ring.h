// A bounded single-producer, single-consumer ring of 16-bit frames between a
// decoder thread and the audio thread. Preallocated; neither side locks,
// allocates or waits. Frames are tagged by an epoch, so that a restart can
// discard what was decoded for the previous start without the producer ever
// writing over frames the consumer may be reading.
//
// Invariants, as counts of frames since the ring was made:
//   read <= write <= read + capacity, seen from either side: the producer
//   commits at most the room it found, and the consumer never moves its count
//   past a write count it has loaded;
//   the frames from the published epoch's start up to write belong to that
//   epoch, the frames below its start to older epochs.
// A span handed to the consumer holds only frames committed in the epoch it
// asked for, in the order they were committed, each once.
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

  // Producer. Frames committed from now on belong to epoch (compared in its
  // low 24 bits).
  void beginEpoch(std::uint32_t epoch);
  // Producer, or any thread for figures. Free room in frames; frames of an
  // older epoch take room until the consumer drops them.
  std::size_t writable() const;
  // Producer. The contiguous free room, at most writable() frames.
  std::int16_t* writeSpan(std::size_t* frames);
  void commit(std::size_t frames);

  // Consumer. The contiguous frames of epoch ready to read, null with *frames 0
  // when there are none. Drops the frames no reader can want any more: every
  // frame when epoch is newer than the producer's, those older than the
  // producer's epoch when epoch is older (a reader about to restart).
  const std::int16_t* readSpan(std::uint32_t epoch, std::size_t* frames);
  void consume(std::size_t frames);

 private:
  static constexpr int kIndexBits = 40;
  static constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;
  static constexpr std::uint32_t kEpochMask = (std::uint32_t{1} << (64 - kIndexBits)) - 1;

  // Producer. Publishes epoch as beginning at the write count start.
  void publish(std::uint32_t epoch, std::uint64_t start);

  std::unique_ptr<std::int16_t[]> data_;
  std::size_t capacity_;
  std::size_t channels_;
  // Frame counts since the start, never wrapped; the slot is the count modulo capacity.
  alignas(64) std::atomic<std::uint64_t> write_{0};
  // The epoch (high 24 bits) and the write count at which its frames begin,
  // modulo 2^40 (kept within 2^39 frames of the write count, see commit).
  std::atomic<std::uint64_t> epochStart_{0};
  // Producer only: the epoch published and its start, unwrapped.
  std::uint32_t epoch_ = 0;
  std::uint64_t start_ = 0;
  alignas(64) std::atomic<std::uint64_t> read_{0};
};

}  // namespace platform::sdl
