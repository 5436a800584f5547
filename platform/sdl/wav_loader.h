// Reads a whole sound file into 16-bit samples at the device rate: libsndfile
// decodes, libsoxr resamples, more than two channels fold down to stereo.
#pragma once

#include <string>

#include "platform/sdl/pcm.h"

namespace platform::sdl {

struct LoadResult {
  Pcm pcm;            // empty on failure
  std::string error;  // why the file could not be loaded; empty on success
  bool ok() const { return error.empty(); }
};

// Decodes path at outputRate. Never blocks on a FIFO or device file.
LoadResult loadWav(const std::string& path, int outputRate);

}  // namespace platform::sdl
