/*
 * Checks how pointer moves become movement of the listening position, and where the pointer is put
 * back. A pending recentre makes the next move set the anchor without moving anything; later moves
 * add their offset from that anchor. centermouse places the pointer and marks the recentre as
 * pending again.
 */
#include "board_fixture.h"

namespace tonefield::testing {
namespace {

class PointerCaptureTest : public BoardFixture {};

TEST_F(PointerCaptureTest, EachMoveAddsItsWholeOffsetFromTheAnchor) {
  form.recenterPending = 1;
  form.mouseMove(640, 400);  // only anchors
  EXPECT_EQ(form.cursorX, 0);
  for (int i = 1; i <= 5; ++i) form.mouseMove(640 + i, 400);
  // The anchor stays at 640, so the offsets add up as 1 + 2 + 3 + 4 + 5 = 15.
  EXPECT_EQ(form.cursorX, 15);
  form.mouseMove(640, 410);
  EXPECT_EQ(form.cursorY, 10);
  EXPECT_EQ(form.anchorX, 640);
}

TEST_F(PointerCaptureTest, AMoveBeforeTheFirstTickCountsFromTheOrigin) {
  form.mouseMove(640, 400);
  EXPECT_EQ(form.cursorX, 640);
  EXPECT_EQ(form.cursorY, 400);
}

struct CentreCase {
  const char* name;
  platform::Rect outer;
  double unitsPerPixel;
  int x, y;
};
// The last two numbers of a rectangle are its width and height. A width of 1001 gives 500.5, which
// rounds to 500; starting at 1 it gives 501.5, which rounds to 502. In logical units, 15360 / 2 /
// 15 = 512.
constexpr CentreCase kCentres[] = {
    {"1024x768", {0, 0, 1024, 768}, 1, 512, 384},
    {"odd width at 0", {0, 0, 1001, 768}, 1, 500, 384},
    {"odd width at 1", {1, 0, 1001, 768}, 1, 502, 384},
    {"logical units", {0, 0, 15360, 11520}, 15, 512, 384},
};

TEST_F(PointerCaptureTest, CentreRoundsHalvesToEven) {
  for (const auto& c : kCentres) {
    SCOPED_TRACE(c.name);
    fake.pointer.outer = c.outer;
    fake.pointer.unitsPerPixel = c.unitsPerPixel;
    form.centermouse();
    EXPECT_EQ(fake.pointer.position->x, c.x);
    EXPECT_EQ(fake.pointer.position->y, c.y);
    EXPECT_EQ(form.recenterPending, 1);
  }
}

TEST_F(PointerCaptureTest, MoveMouseCursorConvertsClientPointsOfAWindow) {
  fake.pointer.clientOrigin = {100, 50};
  // With a nonzero third argument the client origin is added, 100 + 10 = 110; with 0 the point is
  // used as it stands.
  form.MoveMouseCursor(10, 20, 7);
  EXPECT_EQ(fake.pointer.position->x, 110);
  EXPECT_EQ(fake.pointer.position->y, 70);
  form.MoveMouseCursor(10, 20, 0);
  EXPECT_EQ(fake.pointer.position->x, 10);
}

}  // namespace
}  // namespace tonefield::testing
