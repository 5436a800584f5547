/*
 * Runs Form1's hold against a fake window, so that no real time passes. While hold waits, the fake
 * calls onWait, and the test's callback fires timers from there; hold returns once its own timer
 * has ticked. Timer changes and waits land in one log shared by the fake, which is cleared before
 * a call so that only that call's steps are compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

using Log = std::vector<std::string>;

// The fake window system names holder "timer1": Form1 creates it second.
struct HoldTest : ::testing::Test {
  platform::fake::FakeTimer& holder() { return fake.window.timer(1); }

  // Declared before form, which is built from its seams: members are constructed in this order and
  // destroyed in reverse.
  platform::fake::FakePlatform fake;
  tonefield::Form1 form{fake.seams()};
};

TEST_F(HoldTest, WaitsForHolderWhileOtherHandlersRun) {
  int otherTicks = 0;
  auto other = fake.window.createTimer([&] { ++otherTicks; });
  other->setInterval(50);
  other->setEnabled(true);
  auto& otherTimer = fake.window.timer(2);
  int waits = 0;
  fake.window.onWait = [&] {
    ++waits;
    otherTimer.fire();
    // The first two waits fire only the other timer, which shows that a foreign tick does not end
    // hold.
    if (waits == 3) holder().fire();
  };
  fake.log.clear();

  form.hold(1.5);

  EXPECT_EQ(waits, 3);
  EXPECT_EQ(otherTicks, 3);
  EXPECT_FALSE(holder().enabled());
  EXPECT_EQ(holder().interval(), 0);
  EXPECT_EQ(fake.log, (Log{"timer1 interval 1500", "timer1 on", "wait", "wait", "wait",
                           "timer1 interval 0", "timer1 off"}));
}

TEST_F(HoldTest, HandlesPendingEventsDuringTheWait) {
  bool handled = false;
  fake.window.pendingEvents = [&] { handled = true; };
  fake.window.onWait = [&] { holder().fire(); };
  form.hold(0.01);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(holder().enabled());
}

TEST_F(HoldTest, WaitsWithoutMillisecondsReturnAtOnce) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Half a millisecond rounds to the even 0, and negative or NaN lengths also give interval 0, so
  // hold must never wait.
  for (double seconds : {0.0, 0.0004, 0.0005, -2.0, kNaN}) {
    SCOPED_TRACE(seconds);
    fake.log.clear();
    fake.window.onWait = [] { FAIL() << "waited"; };
    form.hold(seconds);
    EXPECT_EQ(fake.log, (Log{"timer1 interval 0", "timer1 on", "timer1 off"}));
  }
}

TEST_F(HoldTest, IntervalRoundsHalfToEvenAndStaysInRange) {
  struct Case {
    double seconds;
    int intervalMs;
  };
  // 1.5 ms and 2.5 ms both round to 2; 1e12 seconds is 1e15 ms, beyond int, and is capped.
  const Case cases[] = {
      {0.0015, 2}, {0.0025, 2}, {1.5, 1500}, {1e12, std::numeric_limits<int>::max()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    int seen = -1;
    fake.window.onWait = [&] {
      // Read before firing, because the tick sets the interval back to 0.
      seen = holder().interval();
      holder().fire();
    };
    form.hold(c.seconds);
    EXPECT_EQ(seen, c.intervalMs);
  }
}

TEST_F(HoldTest, HolderTickEndsTheWait) {
  holder().setInterval(700);
  form.holderTick();
  EXPECT_EQ(holder().interval(), 0);
}

}  // namespace
