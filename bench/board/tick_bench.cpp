// Cost of one listening tick with all four slots free, so that the tick runs
// four full searches of the board, for boards of growing size.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

void BM_TickWithFourFreeSlots(benchmark::State& state) {
  platform::fake::FakePlatform fake;
  const int files = static_cast<int>(state.range(0));
  auto& names = fake.window.files["/w"];
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.wav", i);
    names.emplace_back(name);
  }
  tonefield::Form1 form(fake.seams());
  form.load();
  for (auto _ : state) {
    state.PauseTiming();
    form.hearCol = {-1, -1, -1, -1};
    fake.log.clear();
    state.ResumeTiming();
    form.timer1Tick();
    benchmark::DoNotOptimize(form.hearCol);
  }
  state.counters["cells"] = form.boardSide * form.boardSide;
}
BENCHMARK(BM_TickWithFourFreeSlots)
    ->Arg(0)
    ->Arg(624)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
