// The folder listing at 100,000 names: the walk of a real folder (hard links
// of one empty file, made once under the build folder) and the name order
// alone, in memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/listing/folder_walk.h"
#include "platform/listing/name_order.h"

namespace {

constexpr int kFiles = 100'000;
constexpr int kLinksPerFile = 50'000;  // below the link limit of common file systems

std::string name(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "Sample %06d.wav", (i * 7919) % kFiles);
  return text;
}

// Makes the folder on first use; a marker says it is complete.
const std::string& folder() {
  static const std::string path = [] {
    const std::string dir = TONEFIELD_BENCH_FOLDER "/names100k";
    if (::access((dir + ".done").c_str(), F_OK) == 0) return dir;
    ::mkdir(TONEFIELD_BENCH_FOLDER, 0755);
    ::mkdir(dir.c_str(), 0755);
    std::string first;
    for (int i = 0; i < kFiles; ++i) {
      const std::string file = dir + "/" + name(i);
      if (i % kLinksPerFile == 0) {
        ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0644));
        first = file;
      } else {
        ::link(first.c_str(), file.c_str());
      }
    }
    ::close(::open((dir + ".done").c_str(), O_CREAT | O_WRONLY, 0644));
    return dir;
  }();
  return path;
}

void BM_WalkOneFolder(benchmark::State& state) {
  const platform::FileQuery query{folder(), "", {".wav"}, state.range(0) != 0};
  for (auto _ : state) {
    auto paths = platform::listing::walkFolder(query, nullptr);
    benchmark::DoNotOptimize(paths);
    if (paths.size() != kFiles) state.SkipWithError("the folder is incomplete");
  }
}
BENCHMARK(BM_WalkOneFolder)->Arg(0)->Arg(1)->ArgName("recursive")->Unit(benchmark::kMillisecond);

void BM_NameOrder(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) names.push_back(name(i));
  for (auto _ : state) benchmark::DoNotOptimize(platform::listing::nameOrder(names));
}
BENCHMARK(BM_NameOrder)->Unit(benchmark::kMillisecond);

}  // namespace
