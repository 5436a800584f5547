// TEMPORARY STAND-IN for the SDL audio system; swapped at merge.
#include <SDL.h>

#include <cstdio>

#include "app/standins/standins.h"

namespace standins {
namespace {

// Keeps just enough state to answer status(): 1 after play(true) until stop(), otherwise 0. A
// sound played once therefore counts as finished at once.
class SilentSound final : public platform::Sound {
 public:
  void play(bool loop) override { playing_ = loop; }
  void stop() override { playing_ = false; }
  int status() const override { return playing_ ? 1 : 0; }
  void setVolume(int) override {}
  void setPan(int) override {}

 private:
  bool playing_ = false;
};

class ProbedDevice final : public platform::AudioDevice {
 public:
  explicit ProbedDevice(SDL_AudioDeviceID id) : id_(id) {}
  ~ProbedDevice() override { SDL_CloseAudioDevice(id_); }
  // The path is not looked at, so a missing file also yields a sound.
  std::unique_ptr<platform::Sound> load(const std::string&) override {
    return std::make_unique<SilentSound>();
  }
  void bindToWindow(platform::WindowSystem&, int) override {}

 private:
  SDL_AudioDeviceID id_;
};

class ProbingAudioSystem final : public platform::AudioSystem {
 public:
  ~ProbingAudioSystem() override {
    // Balances the one successful SDL_InitSubSystem; without a start there is nothing to undo.
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::unique_ptr<platform::AudioDevice> openDefaultDevice() override {
    // The subsystem starts at the first request and only once. After a failure started_ stays
    // false, so the next call tries again.
    if (!started_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "tonefield: no audio: %s\n", SDL_GetError());
      return nullptr;
    }
    started_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    // A null name asks for the default device, and the first 0 for playback. SDL opens it paused,
    // and nothing here unpauses it.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
      std::fprintf(stderr, "tonefield: no audio device: %s\n", SDL_GetError());
      return nullptr;
    }
    return std::make_unique<ProbedDevice>(id);
  }

 private:
  bool started_ = false;
};

}  // namespace

std::unique_ptr<platform::AudioSystem> makeAudioSystem() {
  return std::make_unique<ProbingAudioSystem>();
}

}  // namespace standins
