// Lets an output's own thread render from shared data until the window thread
// closes the gate, and lets the window thread wait out a render in progress:
// once close returns, no render runs and none will start. One atomic word:
// the closed flag and the number of renders inside the gate.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace platform::output {

class RenderGate {
 public:
  // Output thread. True when the render may read the shared data; leave must follow.
  bool enter() noexcept {
    // acquire: the render's reads of the shared data stay after this increment, so a render
    // that finds the gate closed has read nothing, and one that finds it open is counted
    // before it reads.
    if ((state_.fetch_add(1, std::memory_order_acquire) & kClosed) == 0) return true;
    // relaxed: this render read nothing; the decrement only gives its count back.
    state_.fetch_sub(1, std::memory_order_relaxed);
    return false;
  }
  // Output thread. Ends a render that enter let in.
  void leave() noexcept {
    // release: the render's reads happen before whatever the window thread does after its
    // acquire load in close finds no render inside.
    state_.fetch_sub(1, std::memory_order_release);
  }
  // Window thread. Shuts the gate and waits for the renders inside to leave; a render
  // takes one buffer's work, never a wait for this thread.
  void close() noexcept {
    // relaxed: only the flag's place in this word's modification order matters: an enter
    // after it sees the flag, an enter before it is in the counts the loads below read.
    state_.fetch_or(kClosed, std::memory_order_relaxed);
    // acquire: synchronises with the release of the last leave (the failed enters' relaxed
    // decrements continue its release sequence), so the renders' reads happen before
    // anything the caller does next.
    while ((state_.load(std::memory_order_acquire) & ~kClosed) != 0) std::this_thread::yield();
  }
  // Any thread. True once close has begun.
  bool closed() const noexcept {
    // relaxed: a hint only; enter and close make the decisions.
    return (state_.load(std::memory_order_relaxed) & kClosed) != 0;
  }

 private:
  static constexpr std::uint32_t kClosed = 1u << 31;
  std::atomic<std::uint32_t> state_{0};
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

}  // namespace platform::output
