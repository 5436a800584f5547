/*
 * Runs each resampled pass as a small state machine: nextInput feeds in the file's end, its body,
 * its start and then the flush, resampleStep marks off the priming in the output, and produce
 * hands out the rest until loopFrames_ is reached and restart begins the next pass. When the rates
 * match, produceDirect reads the file straight through and wraps by seeking. Once error_ is set,
 * produce gives only silence.
 */
#include "platform/sdl/loop_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace platform::sdl {

namespace {

constexpr std::size_t kInputFrames = 4096;
constexpr std::size_t kScratchFrames = 8192;

}  // namespace

// Members initialise in the order they are declared, so direct_ must stay declared before shorts_
// and shortsIn_, which read it. A negative length counts as an empty file.
LoopDecoder::LoopDecoder(const SoundFile& file, int outRate)
    : channels_(file.outChannels()),
      total_(static_cast<std::size_t>(std::max<long long>(file.frames(), 0))),
      direct_(file.rate() == outRate),
      shorts_(direct_ && file.channels() <= 2 && !file.isFloat()),
      shortsIn_(!direct_ && file.channels() <= 2 &&
                (file.info().format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16),
      reader_(file) {
  const auto oc = static_cast<std::size_t>(channels_);
  if (total_ == 0) {
    error_ = "no audio data";
    return;
  }
  if (direct_) {
    loopFrames_ = total_;
    if (!shorts_) input_.resize(FoldingReader::kChunkFrames * oc);
  } else {
    const double ratio = static_cast<double>(outRate) / file.rate();
    loopFrames_ = static_cast<std::size_t>(std::llround(static_cast<double>(total_) * ratio));
    prime_ = primeFrames(file.rate(), outRate, total_);
    // The priming's length at the output rate: were prime_ 441 frames at 44100 Hz, skip_ would be
    // 480 at 48000 Hz.
    skip_ = static_cast<std::size_t>(std::llround(static_cast<double>(prime_) * ratio));
    resampler_ = makeResampler(file.rate(), outRate, oc, &error_, shortsIn_);
    if (shortsIn_)
      input16_.resize(kInputFrames * oc);
    else
      input_.resize(kInputFrames * oc);
    scratch_.resize(kScratchFrames * oc);
  }
  drop_.resize(kScratchFrames * oc);
  restart();
}

// Clearing soxr drops the filter's history and any end of input it was told of, so that each pass
// starts alike. The reader goes to the last prime_ frames, which kPrime reads first.
void LoopDecoder::restart() {
  position_ = made_ = kept_ = 0;
  inputAt_ = inputFrames_ = scratchAt_ = scratchEnd_ = 0;
  phase_ = Phase::kPrime;
  if (resampler_) soxr_clear(resampler_.get());
  reader_.seek(direct_ ? 0 : static_cast<long long>(total_ - prime_));
}

// Direct mode wraps by the remainder: from frame 90 of 100, skipping 30 lands on 20. With a
// resampler, or if the seek fails, the frames are produced into drop_ and lost, which keeps the
// filter's state right.
void LoopDecoder::skip(std::size_t frames) {
  if (direct_ && error_.empty()) {
    // Without a resampler every frame stands alone: a seek gives what decoding would.
    const std::size_t to = (position_ + frames) % total_;
    if (reader_.seek(static_cast<long long>(to))) {
      position_ = to;
      return;
    }
  }
  const std::size_t each = drop_.size() / static_cast<std::size_t>(channels_);
  while (frames > 0) {
    const std::size_t n = std::min(frames, each);
    produce(drop_.data(), n);
    frames -= n;
  }
}

template <typename Sample>
std::size_t LoopDecoder::readInto(Sample* dst, std::size_t frames) {
  const auto oc = static_cast<std::size_t>(channels_);
  std::size_t got = 0;
  if constexpr (std::is_same_v<Sample, std::int16_t>) {
    got = reader_.nextShorts(dst, frames);
  } else {
    got = reader_.next(frames);
    std::copy_n(reader_.frames(), got * oc, dst);
  }
  // A short read inside the file's length: silence keeps the loop's length.
  std::fill(dst + got * oc, dst + frames * oc, Sample{0});
  return frames;
}

std::size_t LoopDecoder::readInput(std::size_t frames) {
  // With shortsIn_ the file's own 16 bits, which the resampler turns into the floats
  // libsndfile would give.
  return shortsIn_ ? readInto(input16_.data(), frames) : readInto(input_.data(), frames);
}

void LoopDecoder::produce(std::int16_t* out, std::size_t frames) {
  if (!error_.empty()) {
    std::memset(out, 0, frames * static_cast<std::size_t>(channels_) * sizeof(std::int16_t));
    return;
  }
  if (direct_) {
    produceDirect(out, frames);
    return;
  }
  const auto oc = static_cast<std::size_t>(channels_);
  std::size_t done = 0;
  while (done < frames) {
    // The pass ends by frames kept, not by what the resampler still holds; restart discards that
    // remainder.
    if (kept_ == loopFrames_) restart();
    if (scratchAt_ == scratchEnd_) {
      if (made_ >= skip_) {
        // Past the priming every frame up to the loop's end is kept: the resampler writes
        // straight into out, with no room for more than the pass holds.
        std::size_t from = 0;
        const std::size_t n =
            resampleStep(out + done * oc, std::min(frames - done, loopFrames_ - kept_), &from);
        kept_ += n;
        done += n;
      } else {
        // The step that crosses skip_ mixes priming with kept frames, so it goes through scratch_,
        // and the copy below starts at scratchAt_.
        scratchEnd_ = resampleStep(scratch_.data(), kScratchFrames, &scratchAt_);
      }
      continue;
    }
    const std::size_t n = std::min({frames - done, scratchEnd_ - scratchAt_, loopFrames_ - kept_});
    std::copy_n(scratch_.data() + scratchAt_ * oc, n * oc, out + done * oc);
    scratchAt_ += n;
    kept_ += n;
    done += n;
  }
}

void LoopDecoder::produceDirect(std::int16_t* out, std::size_t frames) {
  const auto oc = static_cast<std::size_t>(channels_);
  std::size_t done = 0;
  while (done < frames) {
    if (position_ == total_) {
      reader_.seek(0);
      position_ = 0;
    }
    // input_ holds kChunkFrames, so a piece may not exceed that, nor run past the file's end.
    const std::size_t n =
        std::min({frames - done, total_ - position_, FoldingReader::kChunkFrames});
    std::int16_t* to = out + done * oc;
    if (shorts_) {
      // As the whole decoding reads such files: libsndfile's own conversion to 16 bits.
      readInto(to, n);
    } else {
      readInto(input_.data(), n);
      for (std::size_t i = 0; i < n * oc; ++i) to[i] = toInt16(input_[i]);
    }
    position_ += n;
    done += n;
  }
}

void LoopDecoder::nextInput() {
  std::size_t n = 0;
  switch (phase_) {
    case Phase::kPrime:
      n = readInput(prime_);
      phase_ = Phase::kBody;
      // The priming read ended at the file's end; the body starts at frame 0.
      reader_.seek(0);
      break;
    case Phase::kBody:
      n = readInput(std::min(kInputFrames, total_ - position_));
      position_ += n;
      if (position_ == total_) {
        phase_ = Phase::kTail;
        // The tail is the file's start again, so the filter sees what follows the loop point.
        reader_.seek(0);
      }
      break;
    case Phase::kTail:
      n = readInput(prime_);
      phase_ = Phase::kFlush;
      break;
    case Phase::kFlush:
      return;
  }
  inputAt_ = 0;
  inputFrames_ = n;
}

std::size_t LoopDecoder::resampleStep(std::int16_t* dst, std::size_t room, std::size_t* from) {
  const auto oc = static_cast<std::size_t>(channels_);
  if (inputAt_ == inputFrames_ && phase_ != Phase::kFlush) nextInput();
  // Input is fetched only once the last batch is used up, so an empty batch here means kFlush, and
  // the null input tells soxr that the signal has ended.
  const bool flushing = inputAt_ == inputFrames_;
  const void* in = nullptr;
  if (!flushing)
    in = shortsIn_ ? static_cast<const void*>(input16_.data() + inputAt_ * oc)
                   : static_cast<const void*>(input_.data() + inputAt_ * oc);
  std::size_t taken = 0, got = 0;
  const soxr_error_t e = soxr_process(resampler_.get(), in, flushing ? 0 : inputFrames_ - inputAt_,
                                      &taken, dst, room, &got);
  if (e) got = 0;
  inputAt_ += taken;
  if (flushing && got == 0) {
    // The resampler has given all it will; silence completes the pass.
    got = std::min(room, loopFrames_ - kept_);
    std::fill_n(dst, got * oc, std::int16_t{0});
    // Counts the priming as passed even if the resampler stopped short of it; otherwise this
    // silence would be trimmed away and the pass would never fill.
    made_ = std::max(made_, skip_);
  }
  // Keeps the output of the file itself, without the priming on either side.
  *from = std::clamp(skip_, made_, made_ + got) - made_;
  // With skip_ 480 and made_ 0, a step of 8192 frames keeps [480, 8192); a step wholly inside the
  // priming gives an empty range, and produce asks again.
  const std::size_t end = std::clamp(skip_ + loopFrames_, made_, made_ + got) - made_;
  made_ += got;
  return end;
}

}  // namespace platform::sdl
