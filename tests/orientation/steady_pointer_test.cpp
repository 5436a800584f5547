#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

// The fake window's centre is (512, 384) and its client area starts at the
// screen's origin unless a test moves it.
class SteadyPointerTest : public BoardFixture {
 protected:
  void SetUp() override {
    form.options.steadyPointer = true;
    startWith(100);  // a 10 x 10 board: the moves below stay off its margins
    tick();
    startX = form.cursorX;
    startY = form.cursorY;
  }
  void tick() { fake.window.timer(0).fire(); }
  // The hand moves the pointer by (dx, dy) pixels; the window reports it.
  void handMoves(int dx, int dy) {
    hand(dx, dy);
    report();
  }
  // The hand moves the pointer, and no event has told the program yet.
  void hand(int dx, int dy) {
    auto& at = *fake.pointer.position;
    at = platform::Point{at.x + dx, at.y + dy};
  }
  void report() {
    const auto at = *fake.pointer.position;
    form.mouseMove(at.x - fake.pointer.clientOrigin.x, at.y - fake.pointer.clientOrigin.y);
  }
  // The event the warp itself causes, at the window centre.
  void warpEvent() { report(); }

  double startX = 0, startY = 0;
};

TEST_F(SteadyPointerTest, SlowMovesOnePerTickAddEveryPixel) {
  for (int i = 0; i < 10; ++i) {
    handMoves(20, 0);
    tick();
    warpEvent();
  }
  EXPECT_EQ(form.cursorX - startX, 200);
  for (int i = 0; i < 10; ++i) {
    handMoves(0, -20);
    tick();
  }
  EXPECT_EQ(form.cursorY - startY, -200);
}

TEST_F(SteadyPointerTest, AFastBurstAddsItsMovementOnce) {
  for (int i = 0; i < 12; ++i) handMoves(10, 0);
  EXPECT_EQ(form.cursorX - startX, 120);
  // Straddling a tick, with the last move reported only after the warp, at
  // the warp's target, as the window system reports a late event.
  for (int i = 0; i < 6; ++i) handMoves(-10, 0);
  hand(-10, 0);
  tick();
  warpEvent();
  for (int i = 0; i < 5; ++i) handMoves(-10, 0);
  EXPECT_EQ(form.cursorX - startX, 0);
}

TEST_F(SteadyPointerTest, CountsInClientPixelsWhereverTheWindowIs) {
  fake.pointer.clientOrigin = {37, 90};
  form.steadyKnown = false;  // as at start, before any event or warp
  tick();
  warpEvent();
  handMoves(15, 25);
  tick();
  EXPECT_EQ(form.cursorX - startX, 15);
  EXPECT_EQ(form.cursorY - startY, 25);
}

TEST_F(SteadyPointerTest, F7TogglesBetweenTheSteadyAndTheStandardRule) {
  form.keyDown(platform::input::kKeyF7, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Pointer as set");
  // Standard rule: the first event after a warp anchors, the next adds its offset.
  handMoves(5, 0);
  handMoves(5, 0);
  EXPECT_EQ(form.cursorX - startX, 5);
  form.keyDown(platform::input::kKeyF7, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Steady pointer");
  handMoves(5, 0);  // only tells where the pointer is
  handMoves(5, 0);
  EXPECT_EQ(form.cursorX - startX, 10);
}

TEST_F(SteadyPointerTest, StrictKeepsTheStandardRule) {
  form.options.strict = true;
  tick();
  warpEvent();  // anchors
  handMoves(5, 0);
  handMoves(5, 0);
  EXPECT_EQ(form.cursorX - startX, 15);  // 5 + 10: each offset from the anchor
}

}  // namespace
}  // namespace tonefield::testing
