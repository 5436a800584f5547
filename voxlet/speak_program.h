// voxlet's work: read the argument text, then speak its text with one voice.
#pragma once

#include <string>

#include "platform/speech.h"

namespace voxlet {

// Exit statuses; every one but spoken means nothing was said.
enum class Outcome {
  spoken = 0,
  badArguments = 2,
  noEngine = 3,
  settingRefused = 4,
  speakFailed = 5,
};

struct Result {
  Outcome outcome = Outcome::spoken;
  std::string reason;  // one line for stderr; empty when spoken
};

// Parses the argument text completely before the speech service is touched,
// then creates the voice, sets rate and volume, and speaks.
Result speakArgumentText(const std::string& argumentText, platform::SpeechService& speech);

}  // namespace voxlet
