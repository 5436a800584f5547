// Folds more than two channels to stereo by speaker position: fronts to
// their sides at weight 1, centres to both sides at -3 dB (1/sqrt 2),
// surrounds, backs and sides to their sides at -3 dB, LFE dropped. The
// weights are then divided by the larger of the two sides' sums (when above
// 1), so that each side's weights add up to at most 1: the same signal on
// every channel keeps its level, a full-scale file never clips, and both
// sides are scaled alike, so a centre stays centred. For 5.1 (L R C LFE Ls
// Rs) each side takes front 0.414, centre 0.293, surround 0.293.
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
