// The embedded eSpeak NG engine, playing through its own audio output.
#pragma once

#include <memory>

#include "platform/speech.h"

namespace platform::speech {

// Initialises the engine with its default voice; null when it cannot start.
std::unique_ptr<Voice> openEspeakVoice();

}  // namespace platform::speech
