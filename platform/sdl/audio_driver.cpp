#include "platform/sdl/audio_driver.h"

#include <SDL.h>

#include <cstdlib>

namespace platform::sdl {

namespace {

// PipeWire's native stream wakes the client less often and adds less latency than its
// PulseAudio service.
constexpr const char* kFirstDriver = "pipewire";
// SDL's own order without PipeWire, and without the silent disk and dummy drivers.
constexpr const char* kOtherDrivers = "pulseaudio,alsa,sndio,dsp";

bool initWith(const char* drivers) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers);
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace

bool initAudioSubsystem(const char* drivers) {
  if (std::getenv("SDL_AUDIODRIVER") != nullptr) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (drivers != nullptr) return initWith(drivers);
  if (initWith(kFirstDriver)) {
    // A PipeWire that runs beside PulseAudio (for screen sharing) has no output of its own.
    if (SDL_GetNumAudioDevices(0) > 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return initWith(kOtherDrivers);
}

}  // namespace platform::sdl
