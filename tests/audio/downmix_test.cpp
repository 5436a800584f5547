#include "platform/sdl/downmix.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using platform::sdl::DownMix;

// Returns the stereo frame folded from one frame of every channel at value.
std::array<float, 2> foldConstant(const DownMix& mix, int channels, float value) {
  const std::vector<float> in(static_cast<std::size_t>(channels), value);
  std::array<float, 2> out{};
  mix.apply(in.data(), out.data(), 1);
  return out;
}

TEST(DownMixTest, AFullScaleFrameOfAnyChannelCountStaysWithinFullScale) {
  std::vector<int> counts;
  for (int c = 3; c <= 24; ++c) counts.push_back(c);
  counts.insert(counts.end(), {64, 1024});
  // No mask (the WAVE default order), 5.1 and 7.1 masks, whatever the count.
  for (const std::uint32_t mask : {0u, 0x3Fu, 0x63Fu}) {
    for (const int channels : counts) {
      SCOPED_TRACE(testing::Message() << channels << " channels, mask " << mask);
      const DownMix mix(nullptr, channels, mask);
      for (const float value : {1.0f, -1.0f}) {
        const auto out = foldConstant(mix, channels, value);
        EXPECT_LE(std::abs(out[0]), 1.0f);
        EXPECT_LE(std::abs(out[1]), 1.0f);
        // The louder side keeps the level, within the rounding of one float sum per channel.
        EXPECT_NEAR(std::max(std::abs(out[0]), std::abs(out[1])), 1.0f,
                    static_cast<float>(channels) * std::numeric_limits<float>::epsilon());
      }
    }
  }
}

TEST(DownMixTest, ALopsidedLayoutScalesBothSidesAlike) {
  // Five channels in the WAVE default order: L R C LFE Ls. The left side's weights add up to
  // 1 + 2 / sqrt 2, the right side's to 1 + 1 / sqrt 2; both are divided by the larger sum.
  const DownMix mix({SF_CHANNEL_MAP_FRONT_LEFT, SF_CHANNEL_MAP_FRONT_RIGHT,
                     SF_CHANNEL_MAP_FRONT_CENTER, SF_CHANNEL_MAP_LFE, SF_CHANNEL_MAP_REAR_LEFT});
  const double side = std::numbers::sqrt2 / 2, sum = 1 + 2 * side;
  const auto only = [&](std::size_t channel) {
    std::array<float, 5> in{};
    in[channel] = 1;
    std::array<float, 2> out{};
    mix.apply(in.data(), out.data(), 1);
    return out;
  };
  EXPECT_NEAR(only(0)[0], 1 / sum, 1e-6);
  EXPECT_NEAR(only(1)[1], 1 / sum, 1e-6);
  EXPECT_NEAR(only(2)[0], side / sum, 1e-6);
  EXPECT_EQ(only(2)[0], only(2)[1]);  // the centre stays centred
  EXPECT_NEAR(only(4)[0], side / sum, 1e-6);
  EXPECT_EQ(only(4)[1], 0.0f);
  EXPECT_EQ(only(3)[0], 0.0f);
  EXPECT_EQ(only(3)[1], 0.0f);
}

}  // namespace
