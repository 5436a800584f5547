// Cost of one listening tick with all four slots free, so that the tick runs
// four searches of the board, for boards of growing size; and of one layout
// (Space) of a large listing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

void addNames(platform::fake::FakePlatform& fake, int files) {
  auto& names = fake.window.files["/w"];
  for (int i = 0; i < files; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "field recording take %06d.wav", i);
    names.emplace_back(name);
  }
}

void BM_TickWithFourFreeSlots(benchmark::State& state) {
  platform::fake::FakePlatform fake;
  addNames(fake, static_cast<int>(state.range(0)));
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
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// A window system whose listing is ready in memory, so that a layout's timing
// is setboard's own work (the copy of the listing included), not the fake's
// sorting.
class ReadyListing final : public platform::WindowSystem {
 public:
  ReadyListing(platform::fake::FakeWindowSystem& fake, int files) : fake_(fake) {
    addNames(files);
    for (const auto& name : all_) {
      if (name[0] == 'q') q_.push_back(name);
    }
  }
  void addNames(int files) {
    for (int i = 0; i < files; ++i) {
      char name[48];
      std::snprintf(name, sizeof name, "%cfield recording take %06d.wav", "abcq"[i % 4], i);
      all_.emplace_back(name);
    }
  }
  bool claimSingleInstance() override { return fake_.claimSingleInstance(); }
  std::string programFolder() override { return fake_.programFolder(); }
  std::vector<std::string> listFiles(const platform::FileQuery& query) override {
    return query.prefix.empty() ? all_ : q_;
  }
  void setCaption(const std::string& c) override { fake_.setCaption(c); }
  void showMessage(const std::string& t, const std::string& c) override { fake_.showMessage(t, c); }
  void processEvents() override {}
  void waitAndProcessEvents() override {}
  std::unique_ptr<platform::Timer> createTimer(std::function<void()> onTick) override {
    return fake_.createTimer(std::move(onTick));
  }
  void watchActivation(std::function<void(bool)> onChange) override {
    fake_.watchActivation(std::move(onChange));
  }
  void endProgram() override { fake_.endProgram(); }

 private:
  platform::fake::FakeWindowSystem& fake_;
  std::vector<std::string> all_, q_;
};

// One layout of all files (Space), and a letter filter followed by all files:
// the board shrinks and grows again.
void BM_Setboard(benchmark::State& state) {
  platform::fake::FakePlatform fake;
  ReadyListing listing(fake.window, static_cast<int>(state.range(0)));
  platform::Seams seams = fake.seams();
  platform::Seams ready{listing,       seams.audio,   seams.pointer, seams.clipboard,
                        seams.process, seams.monitor, seams.log};
  tonefield::Form1 form(ready);
  form.load();
  const bool filterFirst = state.range(1) != 0;
  for (auto _ : state) {
    if (filterFirst) form.setboard("Q");
    form.setboard(" ");
    state.PauseTiming();
    fake.log.clear();
    state.ResumeTiming();
  }
  state.counters["cells"] = form.boardSide * form.boardSide;
}
BENCHMARK(BM_Setboard)
    ->ArgNames({"files", "filter_first"})
    ->Args({624, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
