#include "platform/sdl/sound_stream.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/sdl/loop_decoder.h"
#include "platform/sdl/sound_file.h"

namespace platform::sdl {

namespace {

// The decoder writes in pieces of this many frames, and sleeps while the ring has less room.
constexpr std::size_t kPieceFrames = 4096;
// About a third of a second at 48 kHz: what a start waits for.
constexpr std::size_t kStartFrames = 4 * kPieceFrames;
// How long the decoder sleeps while the ring is full: far shorter than the ring lasts, so
// the ring is topped up long before it runs dry; shorter for a consumer that drains it fast.
constexpr auto kLongestWait = std::chrono::milliseconds(40);
constexpr auto kShortestWait = std::chrono::milliseconds(1);

}  // namespace

SoundStream::SoundStream(std::unique_ptr<SoundFile> file, int outRate)
    : file_(std::move(file)),
      decoder_(std::make_unique<LoopDecoder>(*file_, outRate)),
      loopFrames_(decoder_->loopFrames()),
      channels_(decoder_->channels()),
      headFrames_(std::min(kBufferFrames, loopFrames_)),
      head_(new std::int16_t[headFrames_ * static_cast<std::size_t>(channels_)]),
      ring_(kBufferFrames, channels_) {}

std::unique_ptr<SoundStream> SoundStream::start(std::unique_ptr<SoundFile> file, int outRate,
                                                std::string* error) {
  std::unique_ptr<SoundStream> s(new SoundStream(std::move(file), outRate));
  if (!s->decoder_->error().empty()) {
    *error = s->decoder_->error();
    return nullptr;
  }
  if (s->loopFrames_ == 0) {
    *error = "no audio data";
    return nullptr;
  }
  try {
    s->thread_ = std::thread([raw = s.get()] { raw->run(); });
  } catch (const std::system_error&) {
    *error = "no thread to decode with";
    return nullptr;
  }
  // Named before the stream is handed out, so that a look at the process from then on tells
  // decoders from the other threads.
  pthread_setname_np(s->thread_.native_handle(), kThreadName);
  return s;
}

SoundStream::~SoundStream() {
  requestStop();
  if (thread_.joinable()) thread_.join();
}

void SoundStream::rewind() {
  {
    // Under the lock, as in requestStop.
    std::lock_guard<std::mutex> lock(wakeMutex_);
    requested_.fetch_add(1, std::memory_order_acq_rel);
  }
  wake_.notify_one();
}

void SoundStream::requestStop() {
  {
    // Under the lock, so the decoder cannot miss the wake between its check and its wait.
    std::lock_guard<std::mutex> lock(wakeMutex_);
    stop_.store(true, std::memory_order_release);
  }
  wake_.notify_one();
}

bool SoundStream::caughtUp() const {
  return headReady_.load(std::memory_order_acquire) == headFrames_ &&
         decodedEpoch_.load(std::memory_order_acquire) ==
             requested_.load(std::memory_order_acquire) &&
         (headFrames_ == loopFrames_ || ring_.writable() < kPieceFrames);
}

void SoundStream::waitForWork(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(wakeMutex_);
  wake_.wait_for(lock, wait, [&] {
    return stop_.load(std::memory_order_acquire) ||
           requested_.load(std::memory_order_acquire) !=
               decodedEpoch_.load(std::memory_order_relaxed);
  });
}

void SoundStream::run() {
  const auto c = static_cast<std::size_t>(channels_);
  // The head first, in pieces, so that a start plays as soon as its first piece is there.
  for (std::size_t ready = 0; ready < headFrames_ && !stop_.load(std::memory_order_acquire);) {
    const std::size_t n = std::min(kPieceFrames, headFrames_ - ready);
    decoder_->produce(head_.get() + ready * c, n);
    ready += n;
    headReady_.store(ready, std::memory_order_release);
  }
  // A sound no longer than the head plays from the head alone.
  bool atHeadEnd = true;
  std::chrono::milliseconds wait = kLongestWait;
  while (headFrames_ < loopFrames_ && !stop_.load(std::memory_order_acquire)) {
    const std::uint32_t wanted = requested_.load(std::memory_order_acquire);
    if (wanted != decodedEpoch_.load(std::memory_order_relaxed)) {
      // A new start plays the head again, then wants the frames that follow it.
      if (!atHeadEnd) {
        decoder_->restart();
        decoder_->skip(headFrames_);
      }
      ring_.beginEpoch(wanted);
      decodedEpoch_.store(wanted, std::memory_order_release);
      atHeadEnd = false;
    }
    std::size_t room = 0;
    std::int16_t* to = ring_.writeSpan(&room);
    if (ring_.writable() < kPieceFrames) {
      waitForWork(wait);
      const std::size_t free = ring_.writable();
      if (free > kBufferFrames / 2)
        wait = std::max(kShortestWait, wait / 2);
      else if (free < kPieceFrames)
        wait = std::min(kLongestWait, wait * 2);
      continue;
    }
    const std::size_t n = std::min(room, kPieceFrames);
    decoder_->produce(to, n);
    ring_.commit(n);
  }
  // Lets go of the file at once; the head and the ring go with the stream, once the
  // audio thread can no longer read them.
  decoder_.reset();
  file_.reset();
  stopped_.store(true, std::memory_order_release);
}

const std::int16_t* SoundStream::read(Cursor& cursor, std::size_t position, std::size_t want,
                                      std::size_t* ready) {
  *ready = 0;
  if (!cursor.inRing && position < headFrames_) {
    // Lets the decoder refill the ring for this start while the head plays.
    std::size_t stale = 0;
    if (headFrames_ < loopFrames_) ring_.readSpan(cursor.epoch, &stale);
    const std::size_t have = headReady_.load(std::memory_order_acquire);
    // A start waits for a margin of head, so a decoder held up just then is not heard.
    if (have <= position || (position == 0 && have < std::min(headFrames_, kStartFrames)))
      return nullptr;
    *ready = std::min(want, have - position);
    return head_.get() + position * static_cast<std::size_t>(channels_);
  }
  cursor.inRing = true;
  std::size_t have = 0;
  const std::int16_t* at = ring_.readSpan(cursor.epoch, &have);
  *ready = std::min(want, have);
  return *ready ? at : nullptr;
}

void SoundStream::advance(const Cursor& cursor, std::size_t frames) {
  if (cursor.inRing) ring_.consume(frames);
}

}  // namespace platform::sdl
