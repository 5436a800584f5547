// Time to place sounds on the board from their descriptions, up to 10,000
// files: synthetic descriptions in eight clusters of differing spread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "tonefield/analysis/grid_arrangement.h"

namespace {

namespace an = tonefield::analysis;

// Item i falls in cluster i % 8, so neighbouring items come from different clusters and cluster
// sizes differ by at most one.
std::vector<an::Features> clusteredFeatures(int n) {
  // The fixed seed gives every call with the same n the same items, which keeps timings comparable
  // between runs.
  std::mt19937 rng(7);
  std::normal_distribution<float> unit(0.0f, 1.0f);
  std::vector<an::Features> centres(8, an::Features(an::kFeatureCount));
  for (auto& c : centres) {
    for (float& v : c) v = 4.0f * unit(rng);
  }
  std::vector<an::Features> items;
  items.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto& c = centres[static_cast<std::size_t>(i % 8)];
    an::Features f(an::kFeatureCount);
    // Runs from 0.5 for cluster 0 to 2.25 for cluster 7, so tight and loose clusters are mixed.
    const float spread = 0.5f + 0.25f * static_cast<float>(i % 8);
    for (int k = 0; k < an::kFeatureCount; ++k) {
      f[static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(k)] + spread * unit(rng);
    }
    items.push_back(std::move(f));
  }
  return items;
}

void BM_ArrangeOnGrid(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto items = clusteredFeatures(n);
  // One more than the whole root keeps side * side above n even for perfect squares: 1000 gives 32
  // (1024 cells), 10000 gives 101 (10201 cells).
  const int side = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))) + 1;
  for (auto _ : state) benchmark::DoNotOptimize(an::arrangeOnGrid(items, side));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrangeOnGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
