// The voice mixer: a fixed table of voice slots mixed into a float stereo
// buffer. Slots are driven from the window thread and rendered on the audio
// thread; the two meet only through atomics, so render never waits, never
// allocates and never touches a file.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/sdl/gain.h"
#include "platform/sdl/pcm.h"
#include "platform/sdl/sound_stream.h"

namespace platform::sdl {

// A seq_cst fence. GCC warns of fences under ThreadSanitizer, which does not model them; what
// they order here, a slot's release against later renders, it is not asked to check.
inline void seqCstFence() {
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtsan"
#endif
  std::atomic_thread_fence(std::memory_order_seq_cst);
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic pop
#endif
}

class Mixer {
 public:
  static constexpr int kSlots = 64;

  Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Window thread. Puts sound data into an idle slot; pcm must outlive its use
  // by render (see callbacksDone).
  void assign(int slot, const Pcm* pcm);
  // Window thread. Puts a streamed sound into an idle slot; stream must outlive
  // its use by render, as pcm does.
  void assign(int slot, SoundStream* stream);
  // Window thread. Stops the slot and detaches its data.
  void release(int slot);
  // Window thread. Starts the slot from its first frame.
  void play(int slot, bool loop);
  // Window thread. Silences the slot from the next buffer on.
  void stop(int slot);
  // Any thread. True from play until stop or the end of a once-play.
  bool playing(int slot) const;
  // Window thread. Sets the slot's channel gains; a change is ramped over one buffer.
  void setGain(int slot, StereoGain gain);
  // Window thread. Mutes or restores the whole output; voices keep running.
  // The output starts muted: nothing is heard before the first setAudible(true).
  void setAudible(bool audible);

  // Audio thread. Writes frames of interleaved stereo float samples.
  void render(float* out, std::size_t frames) noexcept;
  // Number of render calls completed; data detached, then a seq_cst fence, then
  // n read here, may be freed once this exceeds n.
  std::uint64_t callbacksDone() const { return callbacksDone_.load(std::memory_order_seq_cst); }
  // Any thread. The times a streamed voice found its decoder behind after it began
  // to sound, and played silence for the rest of a buffer.
  std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  // Control word: serial << 32 | flags. The window thread bumps the serial on
  // every command; the audio thread only clears kPlaying under an unchanged serial.
  static constexpr std::uint64_t kPlaying = 1;
  static constexpr std::uint64_t kLoop = 2;

  struct alignas(64) Slot {
    std::atomic<const Pcm*> pcm{nullptr};
    std::atomic<SoundStream*> stream{nullptr};  // instead of pcm
    std::atomic<std::uint64_t> control{0};
    std::atomic<std::uint64_t> gain{0};  // left and right float bits; full until set
    // Owned by the audio thread.
    std::uint32_t seenSerial = 0;
    std::size_t position = 0;
    SoundStream::Cursor cursor;
    bool sounded = false;  // since the last start
    StereoGain current;
  };

  void command(Slot& s, std::uint64_t flags);
  void mixSlot(Slot& s, float* out, std::size_t frames) noexcept;

  std::array<Slot, kSlots> slots_;
  std::atomic<bool> audible_{false};
  float master_ = 0;  // audio thread
  std::atomic<std::uint64_t> callbacksDone_{0};
  std::atomic<std::uint64_t> underruns_{0};
};

// Render never waits only if no atomic it touches falls back to a lock.
static_assert(std::atomic<const Pcm*>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace platform::sdl
