/*
 * Checks how sethears gives the nearest files to free hearing slots, judged from the current
 * position. A slot is free when its column is -1; held slots keep their cell even if a nearer one
 * turns up. Tests start a board, free slots or move the position, then refill and read the held
 * cells.
 */
#include <gmock/gmock.h>

#include "board_fixture.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class SethearsTest : public BoardFixture {
 protected:
  // Frees every slot, puts the position at (x, y) and refills.
  void refillAt(double x, double y) {
    form.hearCol = {-1, -1, -1, -1};
    form.cursorX = x;
    form.cursorY = y;
    form.sethears();
  }
};

// All four cells lie 275 away on both axes, so the tie puts (1, 2) before (2, 1).
TEST_F(SethearsTest, FourWayTieGoesColumnFirst) {
  startWith(6);  // 3 x 3 square: cells (1,1) (2,1) (3,1) (1,2) (2,2) (3,2)
  refillAt(275, 275);
  EXPECT_THAT(heldCells(), ElementsAre(Pair(1, 1), Pair(1, 2), Pair(2, 1), Pair(2, 2)));
  EXPECT_EQ(form.voiceFile[1], "/w/f003.wav");
}

TEST_F(SethearsTest, TwoFilesFillTwoSlots) {
  startWith(2);
  EXPECT_THAT(heldCells(), ElementsAre(Pair(1, 1), Pair(2, 1), Pair(-1, -1), Pair(-1, -1)));
  EXPECT_EQ(fake.audio.device->loads, 2);
  // A second call finds no file left for the free slots and reloads none that is held.
  form.sethears();
  EXPECT_EQ(fake.audio.device->loads, 2);
}

TEST_F(SethearsTest, MidwayGoesToTheLowerColumn) {
  startWith(2);
  refillAt(275, 0);
  EXPECT_EQ(form.hearCol[0], 1);
}

TEST_F(SethearsTest, OnlyTheFreeSlotIsFilledWithTheNextNearest) {
  startWith(9);  // centre (825, 825)
  const auto before = heldCells();
  form.hearCol[2] = -1;
  // Cell (1, 1) was 825 off on both axes at start-up, behind four nearer files, so no slot holds
  // it yet.
  form.cursorX = form.cursorY = 0;  // now (1,1) is nearest, but no slot moves
  form.sethears();
  EXPECT_EQ(heldCells()[0], before[0]);
  EXPECT_EQ(heldCells()[1], before[1]);
  EXPECT_EQ(heldCells()[3], before[3]);
  EXPECT_THAT(heldCells()[2], Pair(1, 1));
}

TEST_F(SethearsTest, AStaleRowDoesNotHoldItsFormerCell) {
  startWith(1);
  form.hearCol[0] = -1;  // hearRow[0] still says 1
  form.sethears();
  EXPECT_THAT(heldCells()[0], Pair(1, 1));
}

// The file sits at x = 0: a distance of 9999 is already too far, 9998 is not.
TEST_F(SethearsTest, FilesTooFarAwayAreNeverHeld) {
  startWith(1);
  refillAt(9999, 0);
  EXPECT_EQ(form.hearCol[0], -1);
  refillAt(9998, 0);
  EXPECT_EQ(form.hearCol[0], 1);
}

}  // namespace
}  // namespace tonefield::testing
