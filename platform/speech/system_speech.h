// The system's speech service: a running Speech Dispatcher when there is one,
// otherwise the embedded eSpeak NG engine.
#pragma once

#include <memory>

#include "platform/speech.h"

namespace platform::speech {

// Creates the service; no engine is touched before createVoice.
std::unique_ptr<SpeechService> createSystemSpeechService();

}  // namespace platform::speech
