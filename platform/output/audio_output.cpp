/*
 * Settles on a backend only when a device is opened: openDefaultDevice tries one after another and
 * returns the first device it gets, holding back the reasons for failure until the last has failed
 * too.
 */
#include "platform/output/audio_output.h"

#include <cstdlib>
#include <string>

#include "platform/log_text.h"
#include "platform/pipewire/pipewire_output.h"
#include "platform/pulse/pulse_output.h"
#include "platform/sdl/sdl_audio.h"

namespace platform::output {

namespace {

class ChosenAudioSystem final : public AudioSystem {
 public:
  explicit ChosenAudioSystem(Logger& log) : log_(log) {}
  std::unique_ptr<AudioDevice> openDefaultDevice() override {
    // Only presence counts, so even an empty value goes to SDL, and a null from it is returned
    // without trying the servers.
    if (std::getenv("SDL_AUDIODRIVER") != nullptr)
      return sdl::makeSdlAudioSystem(log_)->openDefaultDevice();
    std::string pipewireWhy;
    if (auto device = pipewire::openPipeWireDevice(log_, &pipewireWhy)) return device;
    std::string pulseWhy;
    if (auto device = pulse::openPulseDevice(log_, &pulseWhy)) return device;
    auto device = sdl::makeSdlAudioSystem(log_, sdl::kDriversWithoutServers)->openDefaultDevice();
    // Said only when nothing plays: a machine with ALSA alone hears no complaint.
    if (!device) {
      log_.log("no PipeWire output: " + logText(pipewireWhy));
      log_.log("no PulseAudio output: " + logText(pulseWhy));
    }
    return device;
  }

 private:
  Logger& log_;
};

}  // namespace

std::unique_ptr<AudioSystem> makeAudioSystem(Logger& log) {
  return std::make_unique<ChosenAudioSystem>(log);
}

}  // namespace platform::output
