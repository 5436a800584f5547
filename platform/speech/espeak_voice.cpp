/*
 * Drives the process-wide eSpeak NG engine: opening initialises it and its audio output, and the
 * voice then adjusts and feeds it. Speaking queues the text, then waits for playback up to a limit
 * based on its length. A timeout sets a flag that later decides whether the destructor shuts the
 * engine down.
 */
#include "platform/speech/espeak_voice.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/speech/engine_scales.h"

namespace platform::speech {
namespace {

class EspeakVoice final : public Voice {
 public:
  ~EspeakVoice() override {
    // Skips the shutdown after a stuck speech: it would wait for that speech.
    if (!stuck_) espeak_ng_Terminate();
  }

  bool setRate(int rate) override {
    // The final 0 sets an absolute value, not an offset from the current one.
    return espeak_ng_SetParameter(espeakRATE, espeakWordsPerMinute(rate), 0) == ENS_OK;
  }

  bool setVolume(int volume) override {
    return espeak_ng_SetParameter(espeakVOLUME, espeakVolume(volume), 0) == ENS_OK;
  }

  bool speak(const std::string& text) override {
    if (espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO,
                             nullptr, nullptr) != ENS_OK) {
      return false;
    }
    // Waits for the end on a helper thread so that a stuck engine cannot
    // hold voxlet beyond the time limit.
    auto ended = std::make_shared<std::promise<espeak_ng_STATUS>>();
    auto status = ended->get_future();
    std::thread([ended] { ended->set_value(espeak_ng_Synchronize()); }).detach();
    if (status.wait_for(speakTimeLimit(text.size())) != std::future_status::ready) {
      stuck_ = true;
      espeak_ng_Cancel();
      return false;
    }
    return status.get() == ENS_OK;
  }

  void stop() override { espeak_ng_Cancel(); }

 private:
  bool stuck_ = false;
};

}  // namespace

std::unique_ptr<Voice> openEspeakVoice() {
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  if (espeak_ng_Initialize(&context) != ENS_OK) {
    espeak_ng_ClearErrorContext(&context);
    return nullptr;
  }
  if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SPEAK_AUDIO, 0, nullptr) != ENS_OK ||
      espeak_ng_SetVoiceByName(ESPEAKNG_DEFAULT_VOICE) != ENS_OK) {
    // No EspeakVoice exists yet whose destructor would terminate the initialised engine.
    espeak_ng_Terminate();
    return nullptr;
  }
  return std::make_unique<EspeakVoice>();
}

}  // namespace platform::speech
