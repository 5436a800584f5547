// The jumps land on the cells they name, ending on the nearest file as an
// arrow step does.
#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

using namespace platform::input;

struct JumpCase {
  const char* name;
  int col, row;  // where the position starts, on that cell
  int key, shift;
  int toCol, toRow;
};

// 60 files on a used square of 8: rows 1 to 7 full, row 8 holds columns 1 to 4.
constexpr JumpCase kJumps[] = {
    {"Ctrl+Right", 2, 2, kKeyRight, kCtrlBit, 7, 2},
    {"Ctrl+Left", 7, 3, kKeyLeft, kCtrlBit, 2, 3},
    {"Ctrl+Up", 3, 7, kKeyUp, kCtrlBit, 3, 2},
    {"Ctrl+Down", 3, 1, kKeyDown, kCtrlBit, 3, 6},
    {"Ctrl+Right past the last column snaps back", 4, 4, kKeyRight, kCtrlBit, 8, 4},
    {"Ctrl+Down onto an empty cell snaps to the nearest file", 6, 4, kKeyDown, kCtrlBit, 6, 7},
    {"Ctrl+Left off the board", 1, 1, kKeyLeft, kCtrlBit, 1, 1},
    {"Home", 5, 5, kKeyHome, 0, 1, 1},
    {"End", 2, 2, kKeyEnd, 0, 4, 8},
    {"Page Up", 6, 5, kKeyPageUp, 0, 6, 1},
    {"Page Down", 6, 2, kKeyPageDown, 0, 6, 7},
    {"Page Down in a column of the last row", 2, 3, kKeyPageDown, 0, 2, 8},
};

class JumpKeysTest : public BoardFixture {};

TEST_F(JumpKeysTest, EachJumpLandsOnTheCellItNames) {
  startWith(60);
  for (const auto& c : kJumps) {
    SCOPED_TRACE(c.name);
    form.cursorX = kCellSpacing * (c.col - 1);
    form.cursorY = kCellSpacing * (c.row - 1);
    clearLog();
    form.keyDown(c.key, c.shift);
    EXPECT_EQ(form.cursorX, kCellSpacing * (c.toCol - 1));
    EXPECT_EQ(form.cursorY, kCellSpacing * (c.toRow - 1));
    // Silent while names on arrival are off.
    for (const auto& entry : fake.log) EXPECT_NE(entry.rfind("start ", 0), 0u) << entry;
  }
}

TEST_F(JumpKeysTest, PageKeysTakeTheColumnOfTheFileThePositionWouldSnapTo) {
  startWith(60);
  form.cursorX = kCellSpacing * 4 + 100;  // nearest (5, 3)
  form.cursorY = kCellSpacing * 2 - 100;
  form.keyDown(kKeyPageDown, 0);
  EXPECT_EQ(form.cursorX, kCellSpacing * 4);
  EXPECT_EQ(form.cursorY, kCellSpacing * 6);
}

TEST_F(JumpKeysTest, OtherModifiersDoNotJump) {
  startWith(60);
  for (const auto& [key, shift] :
       {std::pair{kKeyRight, kCtrlBit | kShiftBit}, std::pair{kKeyRight, kAltBit},
        std::pair{kKeyHome, kCtrlBit}, std::pair{kKeyPageDown, kShiftBit}}) {
    form.cursorX = kCellSpacing;
    form.cursorY = kCellSpacing;
    form.keyDown(key, shift);
    EXPECT_EQ(form.cursorX, kCellSpacing) << key << " " << shift;
    EXPECT_EQ(form.cursorY, kCellSpacing) << key << " " << shift;
  }
}

}  // namespace
}  // namespace tonefield::testing
