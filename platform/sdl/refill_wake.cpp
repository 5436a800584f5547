#include "platform/sdl/refill_wake.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::sdl {

namespace {

// The futex works on the atomic's own 32 bits.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

std::uint32_t* address(std::atomic<std::uint32_t>& word) {
  return reinterpret_cast<std::uint32_t*>(&word);
}

}  // namespace

std::uint32_t RefillWake::prepare() {
  // Acquire: pairs with post's release, so that what a poster did before posting (a new
  // start asked for, a stop) is seen by the producer's checks after prepare, or else the
  // word has moved on from this ticket and the sleep returns at once.
  const std::uint32_t ticket = word_.load(std::memory_order_acquire);
  // A read-modify-write, as crossed's and cancel's are: the two are ordered in armed_'s
  // modification order. If crossed's comes later, it reads true and posts. If it came earlier, this
  // one reads the value it wrote, and acquire pairs with its release: the consumer's read count
  // stored before it is seen by the producer's look at the ring after prepare, which then finds the
  // ring below the mark and does not sleep. A crossing is never missed.
  armed_.exchange(true, std::memory_order_acq_rel);
  return ticket;
}

void RefillWake::sleep(std::uint32_t ticket) {
  // FUTEX_WAIT sleeps only while the word still holds the ticket, checked in the kernel
  // against a concurrent FUTEX_WAKE, so a post between prepare and here is not lost. A
  // return for any other reason (EINTR, a spurious wake) leaves the caller to look again.
  syscall(SYS_futex, address(word_), FUTEX_WAIT_PRIVATE, ticket, nullptr, nullptr, 0);
  cancel();
}

void RefillWake::cancel() {
  // A read-modify-write too, so that every change of armed_ is one: each then reads the
  // latest value, and a crossing's release reaches the next prepare through this one (a
  // release sequence) rather than being cut off by a plain store. Acq_rel for that.
  armed_.exchange(false, std::memory_order_acq_rel);
}

bool RefillWake::crossed() {
  // Acq_rel read-modify-write, on every look below the mark (see prepare): release makes
  // the consumer's read count, stored before, visible to a prepare that follows; the
  // exchange lets only one look post per prepare. One locked instruction per audio
  // callback while the ring is below the mark, none above it.
  if (!armed_.exchange(false, std::memory_order_acq_rel)) return false;
  post();
  return true;
}

void RefillWake::post() {
  // Release: pairs with prepare's acquire load (see there).
  word_.fetch_add(1, std::memory_order_release);
  // A bare FUTEX_WAKE: one system call that takes no lock user space could hold, neither
  // waits nor retries, and costs the same whether or not the producer sleeps. So it is
  // wait-free for the audio thread, unlike a condition variable's notify (its mutex) or a
  // library's atomic notify (its own waiter bookkeeping, implementation-defined). It runs
  // at most once per crossing, a few times a second.
  syscall(SYS_futex, address(word_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace platform::sdl
