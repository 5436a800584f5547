#include "platform/speech/system_speech.h"

#include "platform/speech/dispatcher_voice.h"
#include "platform/speech/espeak_voice.h"

namespace platform::speech {
namespace {

class SystemSpeech final : public SpeechService {
 public:
  std::unique_ptr<Voice> createVoice() override {
    // Prefers the user's running daemon; never waits for one to spawn.
    if (auto voice = openDispatcherVoice()) return voice;
    return openEspeakVoice();
  }
};

}  // namespace

std::unique_ptr<SpeechService> createSystemSpeechService() {
  return std::make_unique<SystemSpeech>();
}

}  // namespace platform::speech
