#include "platform/sdl/sound_stream.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

#include "platform/sdl/loop_decoder.h"
#include "platform/sdl/sound_file.h"

namespace platform::sdl {

namespace {

// The decoder writes in pieces of this many frames, so that it sees a restart soon, and
// counts the ring full with less room than a piece.
constexpr std::size_t kPieceFrames = 4096;
// About a third of a second at 48 kHz: what a start waits for.
constexpr std::size_t kStartFrames = 4 * kPieceFrames;
// Below this many frames the decoder is woken to refill: half the ring, some 1.4 s at
// 48 kHz left to play while it wakes and decodes, and some 1.4 s between its wakes.
constexpr std::size_t kRefillMark = SoundStream::kBufferFrames / 2;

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
  // Release: the decoder that sees the new count sees what came before it. The post comes
  // after it, so a decoder about to sleep either sees the count or is woken.
  requested_.fetch_add(1, std::memory_order_release);
  wake_.post();
}

void SoundStream::requestStop() {
  // Release, then the post, as in rewind.
  stop_.store(true, std::memory_order_release);
  wake_.post();
}

bool SoundStream::belowMark() const {
  return ring_.writable() > kBufferFrames - kRefillMark;
}

bool SoundStream::caughtUp() const {
  return headReady_.load(std::memory_order_acquire) == headFrames_ &&
         decodedEpoch_.load(std::memory_order_acquire) ==
             requested_.load(std::memory_order_acquire) &&
         (headFrames_ == loopFrames_ || !belowMark());
}

void SoundStream::waitForWork() {
  const std::uint32_t ticket = wake_.prepare();
  // After prepare: a start, a stop or a crossing from here on ends the sleep, and one
  // made before is seen here (acquire loads; the ring's level through writable).
  if (stop_.load(std::memory_order_acquire) ||
      requested_.load(std::memory_order_acquire) != decodedEpoch_.load(std::memory_order_relaxed) ||
      belowMark()) {
    wake_.cancel();
    return;
  }
  wake_.sleep(ticket);
}

void SoundStream::nudge() {
  if (headFrames_ < loopFrames_ && belowMark()) wake_.crossed();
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
      // Full: sleeps until the ring falls below the mark, then refills it whole.
      waitForWork();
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
    if (headFrames_ < loopFrames_) {
      ring_.readSpan(cursor.epoch, &stale);
      // Dropping an older start's frames empties the ring.
      nudge();
    }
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
  if (!cursor.inRing) return;
  ring_.consume(frames);
  nudge();
}

}  // namespace platform::sdl
