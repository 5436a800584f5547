// What libsndfile does not say about a RIFF WAVE file: the format tag of its
// encoding, its speaker mask and the true frame count of its fact chunk.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::sdl {

struct RiffInfo {
  bool isWave = false;                      // a RIFF WAVE file with a fmt chunk
  std::uint16_t formatTag = 0;              // the extensible header's sub-format when it has one
  std::uint32_t channelMask = 0;            // speaker positions; 0 when the header gives none
  std::optional<std::uint32_t> factFrames;  // the fact chunk's sample count per channel
  std::uint16_t samplesPerBlock = 0;        // of a block-coded format; 0 when not given
};

// Walks the chunk headers of the open file fd with pread (its offset is left
// alone), reading only the small chunks before the data.
RiffInfo readRiffInfo(int fd);

// Returns the frames to play of a file whose decoder gives decodedFrames:
// fewer when the file is compressed (the data then ends in whole blocks) and
// its fact chunk says so. A fact chunk that claims more, or less than the last
// block could pad, is ignored: some writers store another count there.
long long trueFrameCount(const RiffInfo& riff, long long decodedFrames);

// True for the format tags libsndfile decodes.
bool isDecodableWaveFormat(std::uint16_t formatTag);

}  // namespace platform::sdl
