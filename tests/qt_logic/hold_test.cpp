/*
 * Runs hold on a real Qt event loop, with the other seams faked, to show that it blocks for at
 * least the time asked while the listening timer goes on firing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>

#include "platform/fake/fake_platform.h"
#include "platform/qt/qt_window_system.h"
#include "tonefield/core/form1.h"

namespace {

TEST(HoldTest, WaitsAtLeastTheTimeWhileTheListeningTickGoesOn) {
  // Must come before the QApplication, which chooses its platform plugin when built.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "hold_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  platform::fake::FakePlatform fake;
  platform::qt::QtWindowSystem window;
  const platform::Seams seams{window,         fake.audio,   fake.pointer,
                              fake.clipboard, fake.process, fake.monitor};
  tonefield::Form1 form(seams);
  form.soundDevice = fake.audio.openDefaultDevice();
  form.Timer1->setEnabled(true);
  int warpsBefore = 0;
  for (const auto& e : fake.log) warpsBefore += e.rfind("warp", 0) == 0;

  const auto start = std::chrono::steady_clock::now();
  form.hold(1.5);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // Starting from minus the earlier warps cancels them in the count, leaving only those logged
  // during the hold.
  int ticks = -warpsBefore;
  for (const auto& e : fake.log) ticks += e.rfind("warp", 0) == 0;
  EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
  EXPECT_GE(ticks, 10);  // every tick re-centres the pointer first
  EXPECT_FALSE(form.holder->enabled());
  EXPECT_EQ(form.holder->interval(), 0);
}

}  // namespace
