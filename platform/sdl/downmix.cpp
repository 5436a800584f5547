#include "platform/sdl/downmix.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace platform::sdl {

namespace {

constexpr double kMinus3Db = 0.70710678118654752;

// The WAVE speaker mask's bits in order, as libsndfile names the positions.
constexpr std::array<int, 18> kMaskPositions{
    SF_CHANNEL_MAP_FRONT_LEFT,
    SF_CHANNEL_MAP_FRONT_RIGHT,
    SF_CHANNEL_MAP_FRONT_CENTER,
    SF_CHANNEL_MAP_LFE,
    SF_CHANNEL_MAP_REAR_LEFT,
    SF_CHANNEL_MAP_REAR_RIGHT,
    SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,
    SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,
    SF_CHANNEL_MAP_REAR_CENTER,
    SF_CHANNEL_MAP_SIDE_LEFT,
    SF_CHANNEL_MAP_SIDE_RIGHT,
    SF_CHANNEL_MAP_TOP_CENTER,
    SF_CHANNEL_MAP_TOP_FRONT_LEFT,
    SF_CHANNEL_MAP_TOP_FRONT_CENTER,
    SF_CHANNEL_MAP_TOP_FRONT_RIGHT,
    SF_CHANNEL_MAP_TOP_REAR_LEFT,
    SF_CHANNEL_MAP_TOP_REAR_CENTER,
    SF_CHANNEL_MAP_TOP_REAR_RIGHT,
};

struct Gains {
  double left, right;
};

Gains gainsOf(int position) {
  switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
      return {1, 0};
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
      return {0, 1};
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
      return {kMinus3Db, 0};
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
      return {0, kMinus3Db};
    case SF_CHANNEL_MAP_LFE:
    case SF_CHANNEL_MAP_AMBISONIC_B_X:
    case SF_CHANNEL_MAP_AMBISONIC_B_Y:
    case SF_CHANNEL_MAP_AMBISONIC_B_Z:
      return {0, 0};
    default:  // centres, mono and channels of no known position
      return {kMinus3Db, kMinus3Db};
  }
}

}  // namespace

DownMix::DownMix(SNDFILE* file, int channels, std::uint32_t channelMask) {
  const auto count = static_cast<std::size_t>(channels);
  std::vector<int> positions(count, SF_CHANNEL_MAP_INVALID);
  const bool mapped = file && sf_command(file, SFC_GET_CHANNEL_MAP_INFO, positions.data(),
                                         static_cast<int>(count * sizeof(int))) == SF_TRUE;
  if (!mapped) {
    // Channel k takes the k-th speaker of the mask, or of every speaker in order.
    std::uint32_t mask = channelMask ? channelMask : ~std::uint32_t{0};
    for (std::size_t k = 0; k < count && mask; ++k) {
      const int bit = std::countr_zero(mask);
      mask &= mask - 1;
      if (static_cast<std::size_t>(bit) < kMaskPositions.size())
        positions[k] = kMaskPositions[static_cast<std::size_t>(bit)];
    }
  }
  setPositions(positions);
}

DownMix::DownMix(const std::vector<int>& positions) {
  setPositions(positions);
}

void DownMix::setPositions(const std::vector<int>& positions) {
  shares_.clear();
  double left = 0, right = 0;
  for (const int p : positions) {
    const Gains g = gainsOf(p);
    left += g.left;
    right += g.right;
  }
  // One factor for both sides keeps every position where it was; it brings the louder
  // side's weights to a sum of 1 and leaves a sum already at most 1 alone.
  const double scale = std::max({1.0, left, right});
  for (const int p : positions) {
    const Gains g = gainsOf(p);
    shares_.push_back({static_cast<float>(g.left / scale), static_cast<float>(g.right / scale)});
  }
  // Rounding to float may leave a sum a few units above 1. Float rounding is monotonic, so
  // when the weights summed in apply's order stay within 1, so does every frame of samples
  // within full scale.
  const auto within = [this](float Share::*side) {
    float sum = 0;
    for (const Share& s : shares_) sum += s.*side;
    return sum <= 1.0f;
  };
  for (float Share::*side : {&Share::left, &Share::right})
    while (!within(side))
      for (Share& s : shares_) s.*side = std::nextafter(s.*side, 0.0f);
}

void DownMix::apply(const float* in, float* out, std::size_t frames) const {
  const std::size_t c = shares_.size();
  for (std::size_t i = 0; i < frames; ++i) {
    float l = 0, r = 0;
    for (std::size_t k = 0; k < c; ++k) {
      l += in[i * c + k] * shares_[k].left;
      r += in[i * c + k] * shares_[k].right;
    }
    out[2 * i] = l;
    out[2 * i + 1] = r;
  }
}

}  // namespace platform::sdl
