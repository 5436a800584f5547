// The parts of a sound's description that tell kinds of sound apart: its
// decay, its hits and its pitch, on generated sounds whose answers are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "tonefield/analysis/describe_sound.h"

namespace tonefield::testing {
namespace {

namespace an = analysis;
constexpr int kRate = 22050;

platform::DecodedSound makeSound(double seconds, const std::function<double(double)>& at) {
  const auto n = static_cast<std::size_t>(seconds * kRate);
  platform::DecodedSound s{kRate, 1, static_cast<std::int64_t>(n), std::vector<float>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    s.samples[i] = static_cast<float>(at(static_cast<double>(i) / kRate));
  }
  return s;
}

double tone(double hz, double t) {
  return std::sin(2 * std::numbers::pi * hz * t);
}

// Noise in -1..1, the same on every run.
double noise(double t) {
  auto state = static_cast<std::uint32_t>(t * kRate) * 2654435761u + 12345u;
  state ^= state >> 13;
  state *= 1664525u;
  return static_cast<double>(state >> 8) / (1 << 23) - 1;
}

TEST(DescribeSoundTest, DecayIsTheTimeToFallTwentyAndFortyDecibels) {
  // 60 dB a second: 20 dB down after a third of a second, 40 after two.
  const auto f = an::describeSound(
      makeSound(1.5, [](double t) { return 0.8 * std::pow(10.0, -3 * t) * tone(440, t); }));
  const double block = 256.0 / kRate;  // the envelope's resolution
  EXPECT_NEAR(std::pow(10.0, f[an::kLogDecay20]), 1.0 / 3, 2 * block);
  EXPECT_NEAR(std::pow(10.0, f[an::kLogDecay40]), 2.0 / 3, 2 * block);
}

TEST(DescribeSoundTest, OnsetRateCountsHitsASecond) {
  struct Case {
    double hitsPerSecond;
  };
  for (const Case c : {Case{2}, Case{4}, Case{8}}) {
    // 10 ms of noise at each hit, silence between: two seconds of them.
    const double period = 1 / c.hitsPerSecond;
    const auto f = an::describeSound(makeSound(
        2.0, [period](double t) { return std::fmod(t, period) < 0.01 ? 0.8 * noise(t) : 0.0; }));
    EXPECT_FLOAT_EQ(f[an::kOnsetRate], static_cast<float>(c.hitsPerSecond)) << c.hitsPerSecond;
  }
}

TEST(DescribeSoundTest, APitchedToneIsMoreHarmonicThanNoise) {
  const auto pitched = an::describeSound(makeSound(
      1.0, [](double t) { return 0.3 * tone(220, t) + 0.2 * tone(440, t) + 0.1 * tone(660, t); }));
  const auto noisy = an::describeSound(makeSound(1.0, [](double t) { return 0.5 * noise(t); }));
  EXPECT_GT(pitched[an::kHarmonicity], 0.7f);
  EXPECT_LT(noisy[an::kHarmonicity], 0.4f);
}

TEST(DescribeSoundTest, PitchFollowsTheFundamentalOfAHarmonicTone) {
  double lower = 0;
  for (const double hz : {110.0, 220.0, 440.0}) {
    const auto f = an::describeSound(makeSound(1.0, [hz](double t) {
      return 0.3 * tone(hz, t) + 0.2 * tone(2 * hz, t) + 0.1 * tone(3 * hz, t);
    }));
    // The window's taper moves the autocorrelation's peak a little, never
    // as far as an octave: nearer the fundamental than half or twice it.
    const double pitch = std::pow(10.0, f[an::kLogPitch]);
    EXPECT_GT(pitch, hz / std::numbers::sqrt2) << hz;
    EXPECT_LT(pitch, hz * std::numbers::sqrt2) << hz;
    EXPECT_GT(pitch, lower) << hz;
    lower = pitch;
  }
}

}  // namespace
}  // namespace tonefield::testing
