#include "platform/sdl/gain.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {
constexpr int kSilent = -10000;
}

float attenuationGain(int attenuationCentibels) {
  const int v = std::min(attenuationCentibels, 0);
  if (v <= kSilent) return 0.0f;
  return static_cast<float>(std::pow(10.0, v / 2000.0));
}

StereoGain channelGains(int attenuationCentibels, int pan) {
  const int v = std::clamp(attenuationCentibels, kSilent, 0);
  const int p = std::clamp(pan, kSilent, -kSilent);
  // Adds the pan's attenuation to one side before the law, so a side reaches silence at -10000.
  const int left = p > 0 ? v - p : v;
  const int right = p < 0 ? v + p : v;
  return StereoGain{attenuationGain(left), attenuationGain(right)};
}

}  // namespace platform::sdl
