// Reads a sound file into 16-bit samples at the device rate: libsndfile
// decodes, libsoxr resamples, more than two channels fold down to stereo.
// Short sounds are decoded whole; long ones are streamed.
#pragma once

#include <memory>
#include <string>

#include "platform/sdl/pcm.h"
#include "platform/sdl/sound_stream.h"

namespace platform::sdl {

// Sounds longer than this are streamed.
constexpr int kStreamSeconds = 20;

struct LoadResult {
  Pcm pcm;                              // empty on failure or when streamed
  std::unique_ptr<SoundStream> stream;  // a streamed sound, already decoding
  std::string error;                    // why the file could not be loaded; empty on success
  bool ok() const { return error.empty(); }
};

// Decodes path whole at outputRate. Never blocks on a FIFO or device file.
LoadResult loadWav(const std::string& path, int outputRate);

// Decodes path whole, or, when it is longer than kStreamSeconds and seekable,
// reads its header only and returns a stream that decodes it on a thread of
// its own.
LoadResult loadSound(const std::string& path, int outputRate);

}  // namespace platform::sdl
