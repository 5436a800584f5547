// Puts a ring's producer to sleep until its consumer has drained the ring
// below a mark, and wakes it once for each such crossing. The consumer's side
// never blocks, locks or loops: it is meant for the audio thread.
//
// The producer's sleep, in three steps:
//   const auto ticket = wake.prepare();   // from now on a crossing is signalled
//   if (work to do, the ring's level included) wake.cancel(); else wake.sleep(ticket);
// The consumer, after every read that leaves the ring below the mark:
//   if (level < mark) wake.crossed();
// (after every one, not only the first: a look is cheap, and the producer's
// check of the level after prepare and the consumer's look then cannot both
// miss each other).
// Any thread may post() to end a sleep (a new start, a stop); a post made
// after prepare and before sleep makes the sleep return at once.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform::sdl {

class RefillWake {
 public:
  RefillWake() = default;
  RefillWake(const RefillWake&) = delete;
  RefillWake& operator=(const RefillWake&) = delete;

  // Producer. Arms the consumer's signal; returns what sleep waits on.
  std::uint32_t prepare();
  // Producer. Sleeps until a post made after prepare, or returns at once if
  // one was made; may also return early (a signal to the thread). Disarms.
  void sleep(std::uint32_t ticket);
  // Producer. Disarms without sleeping.
  void cancel();

  // Consumer, wait-free. Posts when the producer is armed, and disarms it, so
  // that one crossing posts once however often the consumer looks; true when
  // it posted (for figures and tests).
  bool crossed();
  // Any thread. Ends the producer's sleep, or the next one begun before.
  void post();

 private:
  // Bumped by every post; the producer sleeps on it with a futex.
  std::atomic<std::uint32_t> word_{0};
  // True from prepare until the consumer's signal or the producer's wake.
  std::atomic<bool> armed_{false};
};

}  // namespace platform::sdl
