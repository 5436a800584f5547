#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/log_text.h"
#include "platform/sdl/audio_driver.h"
#include "platform/sdl/sound_bank.h"

namespace platform::sdl {

namespace {

constexpr int kPreferredRate = 48000;
// About 10 ms: what a pointer move waits for beyond the tick. A buffer of 1024 frames would
// halve the sound server client's wake-ups (most of the idle CPU) at 11 ms more latency.
constexpr int kBufferFrames = 512;

// Keeps SDL's audio subsystem initialised while any device uses it.
struct AudioSubsystem {
  explicit AudioSubsystem(const char* drivers) : ok(sdl::initAudioSubsystem(drivers)) {}
  ~AudioSubsystem() {
    if (ok) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;
  const bool ok;
};

// Fills SDL's buffer from the mixer, on the audio thread.
void renderCallback(void* user, Uint8* stream, int len) {
  auto* mixer = static_cast<sdl::Mixer*>(user);
  mixer->render(reinterpret_cast<float*>(stream),
                static_cast<std::size_t>(len) / (2 * sizeof(float)));
}

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice(std::unique_ptr<AudioSubsystem> subsystem, SDL_AudioDeviceID id,
                 std::shared_ptr<sdl::SoundBank> bank)
      : subsystem_(std::move(subsystem)), id_(id), bank_(std::move(bank)) {
    bank_->setRunning(true);
    SDL_PauseAudioDevice(id_, 0);
  }
  ~SdlAudioDevice() override {
    // Closing waits for the running callback, so nothing reads the data afterwards.
    SDL_CloseAudioDevice(id_);
    bank_->setRunning(false);
    if (std::getenv("TONEFIELD_AUDIO_STATISTICS")) bank_->reportStatistics();
  }
  std::unique_ptr<Sound> load(const std::string& path) override {
    // A lost device may stop calling back (SDL 2 goes on), so dropped sounds must not wait for it.
    if (SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED) {
      // Waits out a running callback: SDL holds the device lock through each one.
      SDL_LockAudioDevice(id_);
      SDL_UnlockAudioDevice(id_);
      bank_->freeDropped();
    }
    return bank_->load(path);
  }
  std::unique_ptr<Sound> loadFrames(const std::string& name, const std::vector<float>& samples,
                                    int channels, int rate) override {
    if (SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED) {
      // As in load: a stopped device frees its dropped sounds here.
      SDL_LockAudioDevice(id_);
      SDL_UnlockAudioDevice(id_);
      bank_->freeDropped();
    }
    return bank_->loadFrames(name, samples, channels, rate);
  }
  void bindToWindow(WindowSystem& window, int /*level*/) override {
    bank_->followActivation(window);
  }

 private:
  std::unique_ptr<AudioSubsystem> subsystem_;
  SDL_AudioDeviceID id_;
  std::shared_ptr<sdl::SoundBank> bank_;
};

class SdlAudioSystem final : public AudioSystem {
 public:
  SdlAudioSystem(Logger& log, const char* drivers) : log_(log), drivers_(drivers) {}
  std::unique_ptr<AudioDevice> openDefaultDevice() override {
    // Leaves the program's signals alone and names the stream for the sound server.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tonefield");
    auto subsystem = std::make_unique<AudioSubsystem>(drivers_);
    if (!subsystem->ok) {
      log_.log("no audio: " + logText(SDL_GetError()));
      return nullptr;
    }
    auto bank = std::make_shared<sdl::SoundBank>(kPreferredRate, log_);
    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = renderCallback;
    want.userdata = &bank->mixer();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
      log_.log("no audio device: " + logText(SDL_GetError()));
      return nullptr;
    }
    // The device opens paused, so the rate is settled before any sound is loaded.
    bank->setDeviceRate(have.freq);
    return std::make_unique<SdlAudioDevice>(std::move(subsystem), id, std::move(bank));
  }

 private:
  Logger& log_;
  const char* drivers_;
};

}  // namespace

std::unique_ptr<AudioSystem> makeSdlAudioSystem(Logger& log, const char* drivers) {
  return std::make_unique<SdlAudioSystem>(log, drivers);
}

}  // namespace platform::sdl
