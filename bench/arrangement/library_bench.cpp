// Time to describe the 1,000 sounds that throughput.py makes, as the
// arrangement does (decoding included), on one thread and on all cores but
// one. Run throughput.py once first: it writes the sounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "platform/sndfile/sndfile_reader.h"
#include "tonefield/analysis/analyse_files.h"

namespace {

std::vector<std::string> benchSounds() {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(TONEFIELD_BENCH_SOUNDS, error)) {
    paths.push_back(e.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

void BM_AnalyseLibrary(benchmark::State& state) {
  const auto paths = benchSounds();
  if (paths.empty()) {
    state.SkipWithError("no sounds: run bench/arrangement/throughput.py first");
    return;
  }
  const auto reader = platform::sndfile::makeSndfileReader();
  const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                         : tonefield::analysis::analysisThreads();
  const std::atomic<bool> cancel{false};
  for (auto _ : state) {
    std::atomic<std::size_t> done{0};
    benchmark::DoNotOptimize(
        tonefield::analysis::analyseFiles(*reader, paths, threads, done, cancel));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
  state.counters["threads"] = threads;
}
// 0: all cores but one.
BENCHMARK(BM_AnalyseLibrary)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
