// Turns decoded samples into a sound's description. Pure computation, safe to
// run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sound_reader.h"
#include "tonefield/analysis/sound_features.h"

namespace tonefield::analysis {

// Frames of a file read for its description: the first minute at most.
inline constexpr int kMaxAnalysisSeconds = 60;

// Describes one sound after another as a reader hands over their frames. Of
// each it keeps only the channels' average over the first
// kMaxAnalysisSeconds, grown as frames arrive, and the running loudness of
// all its channels: whatever the channels, it holds that one channel and a
// few MB more. The buffers stay from sound to sound, so a describer used for
// many seldom asks for memory. One describer serves one thread.
class SoundDescriber final : public platform::SoundSink {
 public:
  SoundDescriber();
  ~SoundDescriber() override;
  SoundDescriber(const SoundDescriber&) = delete;
  SoundDescriber& operator=(const SoundDescriber&) = delete;

  void begin(const platform::SoundFormat& format) override;
  void take(const float* samples, std::size_t frames) override;
  void end(std::int64_t totalFrames) override;

  // The description of the sound handed over since begin; a sound without
  // samples gets the description of silence.
  Features describe();
  // The channels' average at the sound's own rate, as kept so far.
  const float* mono() const;
  std::size_t monoFrames() const;
  // Gives back all the memory the buffers hold.
  void release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Describes sound (its first kMaxAnalysisSeconds) as a SoundDescriber does;
// a sound without samples gets the description of silence.
Features describeSound(const platform::DecodedSound& sound);

}  // namespace tonefield::analysis
