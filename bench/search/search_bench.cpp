// Cost of one search (Enter after a typed query) over a board of a sample
// library's names with their folder paths, for a query matching many files,
// a few, and none (every word is sought in every file).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/fake/fake_platform.h"
#include "platform/input_codes.h"
#include "tonefield/core/form1.h"

namespace {

using namespace platform::input;

// Kits of 100 files in four folders, with the spellings a real library mixes.
void addLibrary(platform::fake::FakePlatform& fake, int files) {
  static const char* const kFolders[] = {"kicks", "snares", "hats", "percussion"};
  static const char* const kSpellings[] = {"BD_%02d",      "bd_%02d",          "bassdrum-%d",
                                           "Kick %02d",    "EE_Kick_%02d",     "SD_%02d",
                                           "snare %02d",   "Snare_Rim_%02d",   "HH closed %02d",
                                           "OpenHat_%02d", "Perc_Shaker_%02d", "tom low %02d"};
  auto& names = fake.window.files["/library"];
  names.reserve(static_cast<std::size_t>(files));
  for (int i = 0; i < files; ++i) {
    char name[128], stem[48];
    std::snprintf(stem, sizeof stem, kSpellings[i % 12], i % 97);
    std::snprintf(name, sizeof name, "Drums/%s Kit %04d/%s/%s.wav", i % 3 ? "Acoustic" : "808",
                  i / 100, kFolders[(i / 25) % 4], stem);
    names.emplace_back(name);
  }
}

void type(tonefield::Form1& form, const std::string& text) {
  form.keyDown(kKeySlash, 0);
  for (const char ch : text) {
    form.keyDown(ch == ' ' ? kKeySpace : std::toupper(static_cast<unsigned char>(ch)), 0);
  }
}

void BM_Search(benchmark::State& state, const char* query) {
  platform::fake::FakePlatform fake;
  addLibrary(fake, static_cast<int>(state.range(0)));
  tonefield::Form1 form(fake.seams(), "/library");
  form.options.recursive = true;
  form.load();
  for (auto _ : state) {
    state.PauseTiming();
    type(form, query);
    fake.log.clear();
    fake.process.started.clear();
    state.ResumeTiming();
    form.keyDown(kKeyEnter, 0);
    benchmark::DoNotOptimize(form.searchMatches.data());
  }
  state.counters["files"] = static_cast<double>(form.File1.items.size());
  state.counters["matches"] = static_cast<double>(form.searchMatches.size());
}
BENCHMARK_CAPTURE(BM_Search, one_word, "kick")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, three_words, "acoustic snare rim")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, no_match, "zzz acoustic")->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
