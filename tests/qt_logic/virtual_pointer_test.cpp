// The virtual pointer of a session that locks the real one: its own
// arithmetic, and the listening position it gives the pointer rules when it
// stands in for the system pointer, re-centred by every tick.
#include "platform/qt/virtual_pointer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

using platform::Point;
using platform::qt::centrePixelOf;
using platform::qt::VirtualPointer;

constexpr Point kCentre{512, 384};

TEST(VirtualPointerTest, CentreRoundsHalvesToEven) {
  struct Case {
    platform::Rect outer;
    Point centre;
  };
  const Case cases[] = {{{0, 0, 1024, 768}, {512, 384}},
                        {{0, 0, 1001, 768}, {500, 384}},
                        {{1, 0, 1001, 768}, {502, 384}},
                        {{0, 0, 1276, 773}, {638, 386}}};
  for (const Case& c : cases) {
    const Point got = centrePixelOf(c.outer);
    EXPECT_EQ(got.x, c.centre.x) << c.outer.width;
    EXPECT_EQ(got.y, c.centre.y) << c.outer.height;
  }
}

TEST(VirtualPointerTest, StartsAtTheCentreAndMergesMovesIntoOneReport) {
  VirtualPointer pointer;
  pointer.moveBy(1, 0, kCentre);
  pointer.moveBy(2, -0.5, kCentre);
  const auto report = pointer.takeReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->x, 515);
  EXPECT_EQ(report->y, 383.5);
  EXPECT_FALSE(pointer.takeReport());
  pointer.moveBy(0, 0, kCentre);
  EXPECT_FALSE(pointer.takeReport());
}

TEST(VirtualPointerTest, AWarpReportsOnlyWhenThePointerStoodElsewhere) {
  VirtualPointer pointer;
  // Not yet placed: it counts as at the centre already.
  Point from = pointer.warpTo(kCentre);
  EXPECT_EQ(from.x, kCentre.x);
  EXPECT_FALSE(pointer.takeReport());
  pointer.moveBy(7, 3, {0, 0});
  pointer.takeReport();
  from = pointer.warpTo(kCentre);
  EXPECT_EQ(from.x, 519);
  EXPECT_EQ(from.y, 387);
  const auto report = pointer.takeReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->x, kCentre.x);
  EXPECT_EQ(report->y, kCentre.y);
  pointer.warpTo(kCentre);
  EXPECT_FALSE(pointer.takeReport());
}

TEST(VirtualPointerTest, AWarpKeepsTheFractionOfAPixelBeyondThePixelLeft) {
  VirtualPointer pointer;
  pointer.warpTo(kCentre);
  pointer.moveBy(2.75, -0.25, kCentre);
  const Point from = pointer.warpTo(kCentre);
  EXPECT_EQ(from.x, 515);
  EXPECT_EQ(from.y, 384);
  const auto report = pointer.takeReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->x, 511.75);
  EXPECT_EQ(report->y, 383.75);
  // Standing there, a warp to the same pixel moves nothing.
  pointer.warpTo(kCentre);
  EXPECT_FALSE(pointer.takeReport());
}

TEST(VirtualPointerTest, AMoveNotYetReportedIsReportedAtTheWarpTarget) {
  VirtualPointer pointer;
  pointer.warpTo(kCentre);
  pointer.moveBy(4, 0, kCentre);
  pointer.moveBy(-4, 0, kCentre);
  pointer.warpTo(kCentre);
  const auto report = pointer.takeReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->x, kCentre.x);
}

// The system pointer as the Qt side makes it of a virtual pointer: a warp
// moves only the virtual pointer, and its moves reach the main window when
// the test hands them over, in client pixels.
class VirtualSystemPointer final : public platform::Pointer {
 public:
  void setCursorPos(std::int32_t x, std::int32_t y) override {
    beforeWarp_ = virtual_.warpTo({x, y});
  }
  Point clientToScreen(platform::WindowHandle, Point client) override {
    return {client.x + origin.x, client.y + origin.y};
  }
  platform::Rect mainWindowOuterRect() override { return outer; }
  double unitsPerPixelX() override { return 1; }
  double unitsPerPixelY() override { return 1; }
  void mouseEvent(std::uint32_t) override {}
  Point positionBeforeLastWarp() override { return beforeWarp_; }
  Point mainWindowClientOrigin() override { return origin; }

  void move(double dx, double dy) { virtual_.moveBy(dx, dy, centrePixelOf(outer)); }
  void deliver(tonefield::Form1& form) {
    if (const auto at = virtual_.takeReport()) form.mouseMove(at->x - origin.x, at->y - origin.y);
  }

  platform::Rect outer{0, 0, 1280, 800};
  Point origin{0, 20};

 private:
  VirtualPointer virtual_;
  Point beforeWarp_;
};

class VirtualPointerRulesTest : public ::testing::Test {
 protected:
  // One tick's re-centre, then the move its warp caused, handled after it.
  void tick() {
    form.centermouse();
    pointer.deliver(form);
  }
  // Moves of (dx, dy), movesPerTick of them between ticks; each handled
  // alone, or all of a tick's merged into one.
  void glide(int moves, double dx, double dy, int movesPerTick, bool merged) {
    for (int i = 0; i < moves; ++i) {
      pointer.move(dx, dy);
      if (!merged) pointer.deliver(form);
      if ((i + 1) % movesPerTick == 0) {
        pointer.deliver(form);
        tick();
      }
    }
    pointer.deliver(form);
    tick();
  }

  platform::fake::FakePlatform fake;
  VirtualSystemPointer pointer;
  tonefield::Form1 form{platform::Seams{fake.window, fake.audio, pointer, fake.clipboard,
                                        fake.process, fake.monitor, fake.logger}};
};

TEST_F(VirtualPointerRulesTest, AMoveBeforeTheFirstTickCountsFromTheOrigin) {
  pointer.move(0.5, 0);
  pointer.deliver(form);
  EXPECT_EQ(form.cursorX, 640.5);
  EXPECT_EQ(form.cursorY, 380);
}

TEST_F(VirtualPointerRulesTest, NoInputMovesNothing) {
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(form.cursorX, 0);
  EXPECT_EQ(form.cursorY, 0);
}

TEST_F(VirtualPointerRulesTest, TheFirstMoveAfterAReCentreOnlyAnchors) {
  tick();
  pointer.move(10, 0);
  pointer.deliver(form);
  EXPECT_EQ(form.cursorX, 0);
  EXPECT_EQ(form.anchorX, 650);
  EXPECT_EQ(form.anchorY, 380);
  // The warp's own move anchors at the centre; later moves count from it.
  tick();
  EXPECT_EQ(form.anchorX, 640);
  pointer.move(10, 0);
  pointer.deliver(form);
  pointer.move(10, 5);
  pointer.deliver(form);
  EXPECT_EQ(form.cursorX, 10 + 20);
  EXPECT_EQ(form.cursorY, 5);
}

TEST_F(VirtualPointerRulesTest, ASlowHandMovesNothing) {
  // One move every four ticks: the pointer is back at the centre before each.
  tick();
  for (int i = 0; i < 10; ++i) {
    pointer.move(20, 0);
    pointer.deliver(form);
    for (int t = 0; t < 4; ++t) tick();
  }
  EXPECT_EQ(form.cursorX, 0);
}

TEST_F(VirtualPointerRulesTest, FastMovesGoTheHandsWay) {
  tick();
  tick();
  glide(12, 10, 0, 3, false);
  const double right = form.cursorX;
  EXPECT_GT(right, 0);
  glide(12, -10, 0, 3, false);
  EXPECT_LT(form.cursorX, right);
}

TEST_F(VirtualPointerRulesTest, TheSteadyPointerAddsExactlyTheHandsMovement) {
  struct Case {
    int movesPerTick;
    bool merged;
  };
  const Case cases[] = {{1, false}, {3, false}, {3, true}, {11, false}, {11, true}};
  form.options.steadyPointer = true;
  tick();
  const double startX = form.cursorX, startY = form.cursorY;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.movesPerTick << (c.merged ? " merged" : ""));
    glide(11, 25, 0, c.movesPerTick, c.merged);
    EXPECT_EQ(form.cursorX, startX + 275);
    glide(11, -25, 0, c.movesPerTick, c.merged);
    EXPECT_EQ(form.cursorX, startX);
    EXPECT_EQ(form.cursorY, startY);
  }
  // Slower than a pixel a tick, and by fractions that no pixel holds.
  glide(8, 0.25, 0.375, 1, false);
  EXPECT_EQ(form.cursorX, startX + 2);
  EXPECT_EQ(form.cursorY, startY + 3);
}

}  // namespace
