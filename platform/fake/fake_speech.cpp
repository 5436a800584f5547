/*
 * Each call adds its letter to the service's calls string before the failure switch is checked, so
 * a refused call still shows in the order but leaves rate, volume or spoken as it was. The voice
 * holds only a reference, so the service must outlive every voice it creates.
 */
#include "platform/fake/fake_speech.h"

namespace platform::fake {
namespace {

class FakeVoice final : public Voice {
 public:
  explicit FakeVoice(FakeSpeechService& service) : service_(service) {}

  bool setRate(int rate) override {
    service_.calls += 'r';
    if (service_.refuseRate) return false;
    service_.rate = rate;
    return true;
  }

  bool setVolume(int volume) override {
    service_.calls += 'v';
    if (service_.refuseVolume) return false;
    service_.volume = volume;
    return true;
  }

  bool speak(const std::string& text) override {
    service_.calls += 's';
    if (service_.failSpeak) return false;
    service_.spoken = text;
    return true;
  }

  void stop() override { service_.calls += 'x'; }

 private:
  FakeSpeechService& service_;
};

}  // namespace

std::unique_ptr<Voice> FakeSpeechService::createVoice() {
  calls += 'c';
  if (noEngine) return nullptr;
  voiceCreated = true;
  return std::make_unique<FakeVoice>(*this);
}

}  // namespace platform::fake
