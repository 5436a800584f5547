#include "platform/sdl/stream_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

namespace {

using platform::sdl::StreamRing;

// Each frame carries the epoch it was committed in and its place among that epoch's frames.
constexpr std::int16_t tag(std::uint32_t n) {
  return static_cast<std::int16_t>(n & 0x7fff);
}

TEST(StreamRingTest, ReadsOnlyTheFramesOfTheEpochAskedForInOrder) {
  StreamRing ring(8, 2);
  std::size_t n = 0;
  EXPECT_EQ(ring.readSpan(0, &n), nullptr);
  EXPECT_EQ(n, 0u);

  std::int16_t* to = ring.writeSpan(&n);
  ASSERT_EQ(n, 8u);
  for (std::size_t i = 0; i < 5; ++i)
    to[2 * i] = to[2 * i + 1] = tag(static_cast<std::uint32_t>(i));
  ring.commit(5);
  EXPECT_EQ(ring.writable(), 3u);

  // A start asked for before the producer has begun it drops what is older.
  EXPECT_EQ(ring.readSpan(1, &n), nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(ring.writable(), 8u);

  ring.beginEpoch(1);
  to = ring.writeSpan(&n);
  ASSERT_EQ(n, 3u);  // up to the ring's end
  for (std::size_t i = 0; i < 3; ++i) to[2 * i] = to[2 * i + 1] = 100;
  ring.commit(3);
  // A reader still at the older epoch gets nothing and leaves the new frames alone.
  EXPECT_EQ(ring.readSpan(0, &n), nullptr);
  const std::int16_t* from = ring.readSpan(1, &n);
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(from[0], 100);
  ring.consume(3);
  // Nothing new written: no span.
  EXPECT_EQ(ring.readSpan(1, &n), nullptr);
  EXPECT_EQ(n, 0u);
}

// The producer writes frames tagged with their epoch and index and begins a new epoch when the
// consumer asks for one, as the decoder does for a restart; the consumer asks for the latest
// epoch at once or some reads later, as the audio thread does. No span may hold a frame of
// another epoch, or skip or repeat one of its own. Bounded by iterations on both sides.
TEST(StreamRingTest, TwoThreadsNeverSeeAFrameOfAnotherEpoch) {
  constexpr int kChannels = 2;
  constexpr std::size_t kCapacity = 16;
  constexpr int kIterations = 2000000;
  StreamRing ring(kCapacity, kChannels);
  std::atomic<std::uint32_t> requested{0};

  std::thread producer([&] {
    std::uint32_t epoch = 0;
    std::uint32_t index = 0;
    std::uint32_t random = 12345;
    for (int i = 0; i < kIterations; ++i) {
      const std::uint32_t wanted = requested.load(std::memory_order_acquire);
      if (wanted != epoch) {
        epoch = wanted;
        index = 0;
        ring.beginEpoch(epoch);
      }
      std::size_t room = 0;
      std::int16_t* to = ring.writeSpan(&room);
      random = random * 1664525u + 1013904223u;
      const std::size_t n = std::min<std::size_t>(room, 1 + (random >> 28));
      for (std::size_t f = 0; f < n; ++f, ++index) {
        to[f * kChannels] = tag(epoch);
        to[f * kChannels + 1] = tag(index);
      }
      ring.commit(n);
    }
  });

  int wrongEpoch = 0, wrongIndex = 0, emptySpans = 0;
  std::uint32_t cursor = 0, expected = 0, random = 777;
  int restartIn = -1;
  for (int i = 0; i < kIterations; ++i) {
    random = random * 1664525u + 1013904223u;
    if (restartIn < 0 && (random >> 24) < 32) {
      const std::uint32_t next = requested.load(std::memory_order_relaxed) + 1;
      requested.store(next, std::memory_order_release);
      // Half the time the reader follows at once, as a start does; else a few reads later.
      restartIn = std::max(0, static_cast<int>((random >> 20) & 7) - 4);
    }
    if (restartIn >= 0 && restartIn-- == 0) {
      cursor = requested.load(std::memory_order_relaxed);
      expected = 0;
    }
    std::size_t n = 0;
    const std::int16_t* from = ring.readSpan(cursor, &n);
    if ((from == nullptr) != (n == 0)) ++emptySpans;
    if (!from || n == 0) continue;
    for (std::size_t f = 0; f < n; ++f) {
      if (from[f * kChannels] != tag(cursor)) ++wrongEpoch;
      if (from[f * kChannels + 1] != tag(expected + static_cast<std::uint32_t>(f))) ++wrongIndex;
    }
    const std::size_t used = 1 + (random >> 16) % n;  // reads part of the span at times
    expected += static_cast<std::uint32_t>(used);
    ring.consume(used);
    if (wrongEpoch || wrongIndex) break;
  }
  producer.join();
  EXPECT_EQ(wrongEpoch, 0);
  EXPECT_EQ(wrongIndex, 0);
  EXPECT_EQ(emptySpans, 0);
  EXPECT_LE(ring.writable(), kCapacity);
}

}  // namespace
