// Time to describe one sound of a few seconds, the work behind each file of
// the arrangement by sound: 3 s of a harmonic tone in noise, mono at 44.1 kHz
// and stereo at 48 kHz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "tonefield/analysis/describe_sound.h"

namespace {

platform::DecodedSound threeSeconds(int rate, int channels) {
  platform::DecodedSound s{rate, channels, 3L * rate, {}};
  s.samples.resize(static_cast<std::size_t>(s.totalFrames * channels));
  std::uint32_t state = 1;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const double t = static_cast<double>(i / static_cast<std::size_t>(channels)) / rate;
    const double tone =
        std::sin(2 * std::numbers::pi * 220 * t) + 0.5 * std::sin(2 * std::numbers::pi * 660 * t);
    s.samples[i] = static_cast<float>(0.3 * tone * std::exp(-t) +
                                      0.01 * (static_cast<double>(state >> 8) / (1 << 23) - 1));
  }
  return s;
}

void BM_DescribeSound(benchmark::State& state) {
  const auto sound =
      threeSeconds(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(tonefield::analysis::describeSound(sound));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DescribeSound)->Args({44100, 1})->Args({48000, 2})->Unit(benchmark::kMillisecond);

}  // namespace
