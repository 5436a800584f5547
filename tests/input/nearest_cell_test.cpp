/*
 * Checks how the form finds the nearest cell and the nearest file, and how snapping uses the
 * latter. Each case starts from an empty board, marks cells as filled by giving them a path, sets
 * the position and asks for both answers.
 */
#include "board_fixture.h"

namespace tonefield::testing {
namespace {

struct NearestCase {
  const char* name;
  std::vector<std::pair<int, int>> files;
  double x, y;
  CellRef cell, file;
};

const NearestCase kCases[] = {
    {"on a cell", {{1, 1}}, 0, 0, {1, 1}, {1, 1}},
    {"four-way tie", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 275, 275, {1, 1}, {1, 1}},
    {"empty centre cell", {{1, 1}, {2, 1}, {3, 1}, {1, 2}}, 550, 550, {2, 2}, {1, 2}},
    {"nearer second column", {{1, 1}, {2, 1}}, 600, 20, {2, 1}, {2, 1}},
    {"truncation tie", {{1, 1}, {2, 1}}, 276, 545, {2, 2}, {1, 1}},
    {"empty board", {}, 0, 0, {1, 1}, {-1, -1}},
    {"far away", {{1, 1}}, -20000, -20000, {-1, -1}, {-1, -1}},
};

class NearestCellTest : public BoardFixture {};

TEST_F(NearestCellTest, ScansColumnFirstAndKeepsTheFirstOfEqualDistances) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    startWith(0);
    for (auto [col, row] : c.files) form.cellPath(col, row) = "x";
    form.cursorX = c.x;
    form.cursorY = c.y;
    EXPECT_EQ(form.nearestcell(), c.cell);
    EXPECT_EQ(form.nearestfile(), c.file);
  }
}

TEST_F(NearestCellTest, SnapMovesOntoTheNearestFile) {
  startWith(4);  // starts at the empty cell (2, 2)
  form.snaptofile();
  EXPECT_EQ(form.cursorX, 0);
  EXPECT_EQ(form.cursorY, 550);
}

TEST_F(NearestCellTest, SnapOnAnEmptyBoardGoesFarOff) {
  startWith(0);
  form.snaptofile();
  // The missing file (-1,-1) is turned into a position like a real cell: 550 * (-1 - 1) = -1100.
  EXPECT_EQ(form.cursorX, -1100);
  EXPECT_EQ(form.cursorY, -1100);
}

}  // namespace
}  // namespace tonefield::testing
