// A recording fake of the speech seam: keeps what voxlet set and spoke, or
// that no engine was touched. Each step can be told to fail.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/speech.h"

namespace platform::fake {

class FakeSpeechService final : public SpeechService {
 public:
  std::unique_ptr<Voice> createVoice() override;

  // Failures to simulate.
  bool noEngine = false;
  bool refuseRate = false;
  bool refuseVolume = false;
  bool failSpeak = false;

  // What happened, in call order.
  bool voiceCreated = false;
  std::optional<int> rate;
  std::optional<int> volume;
  std::optional<std::string> spoken;
  std::string calls;  // one letter per call: c(reate) r(ate) v(olume) s(peak)

  // True when voxlet never reached the speech service.
  bool untouched() const { return calls.empty(); }
};

}  // namespace platform::fake
