// Chooses SDL's audio driver: PipeWire's own when that server plays to an
// output, else SDL's other drivers in SDL's order, or the drivers asked for.
#pragma once

namespace platform::sdl {

// Initialises SDL's audio subsystem; false when no driver starts. A driver named in
// SDL_AUDIODRIVER is the user's choice and is used as SDL would; otherwise drivers, when not
// null, is the comma-separated list SDL tries in order.
bool initAudioSubsystem(const char* drivers);

}  // namespace platform::sdl
