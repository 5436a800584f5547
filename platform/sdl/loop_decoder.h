// Decodes a sound file as an endless loop at the device rate, a few frames at
// a time. Each pass over the loop gives the frames that decoding the file
// whole gives: resampled as a loop (the filter sees the file's end before its
// start and its start after its end) and trimmed to the same length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/resampler.h"
#include "platform/sdl/sound_file.h"

namespace platform::sdl {

class LoopDecoder {
 public:
  // file must have a known length and stay open while this decodes it.
  LoopDecoder(const SoundFile& file, int outRate);

  // Empty when the decoder can run; else why not.
  const std::string& error() const { return error_; }
  // The frames of one pass over the loop at the device rate.
  std::size_t loopFrames() const { return loopFrames_; }
  int channels() const { return channels_; }

  // Writes frames of the loop from where the last call ended, on past the
  // loop's end into its start. A read error decodes as silence.
  void produce(std::int16_t* out, std::size_t frames);
  // Goes back to the loop's first frame.
  void restart();
  // Moves on by frames, as decoding and dropping them would.
  void skip(std::size_t frames);

 private:
  enum class Phase { kPrime, kBody, kTail, kFlush };

  void produceDirect(std::int16_t* out, std::size_t frames);
  // Writes the resampler's next output, at most room frames, to dst; the frames of it
  // kept are [*from, the frames returned).
  std::size_t resampleStep(std::int16_t* dst, std::size_t room, std::size_t* from);
  // Reads the next input frames of the current phase into the resampler's input.
  void nextInput();
  // Reads frames into the resampler's input, silence past a short read; returns frames.
  std::size_t readInput(std::size_t frames);
  // Reads frames of the file into dst, float or 16-bit (only with shorts_ or shortsIn_),
  // silence past a short read; returns frames.
  template <typename Sample>
  std::size_t readInto(Sample* dst, std::size_t frames);

  int channels_;
  std::size_t total_;  // frames of the file
  std::size_t loopFrames_ = 0;
  bool direct_;    // no resampling
  bool shorts_;    // no resampling and no down-mix: libsndfile gives 16 bits
  bool shortsIn_;  // 16-bit frames without a down-mix, resampled as read, without floats
  std::string error_;
  FoldingReader reader_;
  Resampler resampler_;

  // Within the current pass over the loop.
  std::size_t position_ = 0;  // input frames read of the body (direct: output frames given)
  std::size_t made_ = 0;      // resampler output frames, the priming included
  std::size_t kept_ = 0;      // frames given
  Phase phase_ = Phase::kPrime;

  std::size_t prime_ = 0, skip_ = 0;
  std::vector<float> input_;
  std::vector<std::int16_t> input16_;  // input_'s place with shortsIn_
  std::size_t inputAt_ = 0, inputFrames_ = 0;
  std::vector<std::int16_t> scratch_, drop_;
  std::size_t scratchAt_ = 0, scratchEnd_ = 0;
};

}  // namespace platform::sdl
