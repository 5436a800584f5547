// A long sound played while it is decoded. A decoder thread of its own
// decodes the sound's head (kept, so that a restart plays at once) and then
// reads ahead into a bounded ring, looping to the start; the audio thread
// reads the head and then the ring, and never waits for the decoder. The
// decoder fills the ring and sleeps until the audio thread has drained it
// below half (or a restart or a stop is asked for), then refills it in one go:
// a few wakes a second, none on a timer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/sdl/refill_wake.h"
#include "platform/sdl/stream_ring.h"

namespace platform::sdl {

class LoopDecoder;
class SoundFile;

class SoundStream {
 public:
  // Frames of the head and of the ring: about 2.7 s each at 48 kHz.
  static constexpr std::size_t kBufferFrames = std::size_t{1} << 17;
  // The decoder thread's name, as /proc/PID/task/TID/comm shows it once start returns.
  static constexpr const char* kThreadName = "tf-decoder";

  // Starts decoding file at outRate on a thread of its own. Null with *error
  // set when the file cannot be decoded or no thread can be had.
  static std::unique_ptr<SoundStream> start(std::unique_ptr<SoundFile> file, int outRate,
                                            std::string* error);
  // Stops the decoder and waits for it: at most one piece of decoding.
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Frames of one pass over the sound, and its channels (1 or 2).
  std::size_t frames() const { return loopFrames_; }
  int channels() const { return channels_; }

  // Window thread. The start that follows plays the sound from its first frame.
  void rewind();
  // Window thread. Asks the decoder thread to end, without waiting.
  void requestStop();
  // True once the decoder thread has ended and closed the file; joining it
  // then does not wait.
  bool stopped() const { return stopped_.load(std::memory_order_acquire); }
  // True while the decoder has nothing to do: the head decoded and the ring
  // at least half full for the latest start. For tests and figures.
  bool caughtUp() const;

  // Where the audio thread reads: kept by the mixer per slot.
  struct Cursor {
    std::uint32_t epoch = 0;
    bool inRing = false;  // past the head: reading the ring, across the loop's end too
  };
  // Audio thread. Begins a start from the first frame.
  Cursor begin() const { return Cursor{requested_.load(std::memory_order_acquire), false}; }
  // Audio thread. The contiguous frames ready at position (of one pass), at
  // most want; null with *ready 0 when the decoder is behind.
  const std::int16_t* read(Cursor& cursor, std::size_t position, std::size_t want,
                           std::size_t* ready);
  // Audio thread. Marks frames read at the cursor as played.
  void advance(const Cursor& cursor, std::size_t frames);

 private:
  SoundStream(std::unique_ptr<SoundFile> file, int outRate);
  void run();
  // Decoder thread. Sleeps until the ring is below the mark or something is asked.
  void waitForWork();
  // True when the ring holds fewer frames than the mark; frames of an older start count.
  bool belowMark() const;
  // Audio thread. Wakes the decoder once the ring has fallen below the mark.
  void nudge();

  std::unique_ptr<SoundFile> file_;
  std::unique_ptr<LoopDecoder> decoder_;
  std::size_t loopFrames_;
  int channels_;
  std::size_t headFrames_;
  std::unique_ptr<std::int16_t[]> head_;
  std::atomic<std::size_t> headReady_{0};
  StreamRing ring_;

  std::atomic<std::uint32_t> requested_{0};  // bumped by every rewind
  std::atomic<std::uint32_t> decodedEpoch_{~0u};
  std::atomic<bool> stop_{false};
  std::atomic<bool> stopped_{false};
  RefillWake wake_;
  std::thread thread_;
};

}  // namespace platform::sdl
