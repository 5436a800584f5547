#include "platform/sdl/gain.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {
constexpr int kSilent = -10000;
constexpr int kMaxBoost = 1200;
}  // namespace

float attenuationGain(int attenuationCentibels) {
  const int v = std::min(attenuationCentibels, kMaxBoost);
  if (v <= kSilent) return 0.0f;
  return static_cast<float>(std::pow(10.0, v / 2000.0));
}

StereoGain channelGains(int attenuationCentibels, int pan) {
  const int v = std::clamp(attenuationCentibels, kSilent, kMaxBoost);
  const int p = std::clamp(pan, kSilent, -kSilent);
  // Adds the pan's attenuation to one side before the law, so a side reaches
  // silence at -10000 (also when the volume lifts the sound).
  const int left = p >= -kSilent ? kSilent : p > 0 ? v - p : v;
  const int right = p <= kSilent ? kSilent : p < 0 ? v + p : v;
  return StereoGain{attenuationGain(left), attenuationGain(right)};
}

}  // namespace platform::sdl
