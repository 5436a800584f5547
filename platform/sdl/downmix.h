// Folds more than two channels to stereo by speaker position: fronts to
// their sides, centres to both sides at -3 dB, surrounds, backs and sides to
// their sides at -3 dB, LFE dropped.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl {

class DownMix {
 public:
  // Positions from libsndfile's channel map, else from the WAVE speaker mask,
  // else the WAVE default order (L R C LFE Ls Rs ...).
  DownMix(SNDFILE* file, int channels, std::uint32_t channelMask);
  // Positions as libsndfile names them (SF_CHANNEL_MAP_*), one per channel.
  explicit DownMix(const std::vector<int>& positions);

  // Writes frames of stereo from frames of the file's channels.
  void apply(const float* in, float* out, std::size_t frames) const;

 private:
  void setPositions(const std::vector<int>& positions);

  struct Share {
    float left, right;
  };
  std::vector<Share> shares_;
};

}  // namespace platform::sdl
