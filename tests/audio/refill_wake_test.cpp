// The decoder's sleep: a consumer's crossing of the mark posts once per sleep,
// a post made before the sleep ends it at once, and two threads on a ring
// never leave the producer asleep while the ring is below the mark.
#include "platform/sdl/refill_wake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/sdl/stream_ring.h"

namespace {

using platform::sdl::RefillWake;
using platform::sdl::StreamRing;

TEST(RefillWakeTest, ACrossingPostsOncePerSleepAndAnEarlierPostEndsTheSleep) {
  RefillWake wake;
  EXPECT_FALSE(wake.crossed());  // not armed: nobody sleeps
  std::uint32_t ticket = wake.prepare();
  EXPECT_TRUE(wake.crossed());
  EXPECT_FALSE(wake.crossed());  // the same crossing, looked at again
  wake.sleep(ticket);            // returns at once: the post came after prepare
  ticket = wake.prepare();
  wake.post();  // a start or a stop from another thread
  wake.sleep(ticket);
  EXPECT_FALSE(wake.crossed());  // the sleep disarmed the signal
  ticket = wake.prepare();
  wake.cancel();
  EXPECT_FALSE(wake.crossed());
}

// A producer fills a small ring and sleeps until the consumer takes it below half; the
// consumer drains it in pieces of changing size and never waits, signalling after each read.
// A missed crossing would leave the producer asleep and the consumer spinning on an empty
// ring: the test would not end. Each frame arrives once, in order.
TEST(RefillWakeTest, TwoThreadsNeverLoseACrossing) {
  constexpr int kChannels = 1;
  constexpr std::size_t kCapacity = 64, kMark = kCapacity / 2;
  constexpr std::uint32_t kFrames = 3000000;
  StreamRing ring(kCapacity, kChannels);
  RefillWake wake;
  std::atomic<bool> stop{false};
  std::uint64_t prepares = 0;  // read after the join
  const auto belowMark = [&] { return ring.writable() > kCapacity - kMark; };

  std::thread producer([&] {
    std::uint16_t next = 0;
    while (!stop.load(std::memory_order_acquire)) {
      std::size_t room = 0;
      std::int16_t* to = ring.writeSpan(&room);
      if (room > 0) {
        for (std::size_t f = 0; f < room; ++f) to[f] = static_cast<std::int16_t>(next++);
        ring.commit(room);
        continue;
      }
      const std::uint32_t ticket = wake.prepare();
      ++prepares;
      if (stop.load(std::memory_order_acquire) || belowMark()) {
        wake.cancel();
        continue;
      }
      wake.sleep(ticket);
    }
  });

  std::uint64_t posts = 0;
  std::uint32_t consumed = 0, random = 99;
  std::uint16_t expected = 0;
  int wrong = 0;
  while (consumed < kFrames) {
    std::size_t n = 0;
    const std::int16_t* from = ring.readSpan(0, &n);
    if (n == 0) {
      std::this_thread::yield();
      continue;
    }
    random = random * 1664525u + 1013904223u;
    const std::size_t used = 1 + (random >> 16) % n;
    for (std::size_t f = 0; f < used; ++f) {
      if (static_cast<std::uint16_t>(from[f]) != expected++) ++wrong;
    }
    ring.consume(used);
    consumed += static_cast<std::uint32_t>(used);
    if (belowMark() && wake.crossed()) ++posts;
  }
  stop.store(true, std::memory_order_release);
  wake.post();
  producer.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(posts, 0u);
  // At most one post per sleep prepared, however often the consumer looked below the mark.
  EXPECT_LE(posts, prepares);
}

}  // namespace
