// The searches against the plain scan they replace: every cell visited column
// by column, rows within, best distance from 9999, replaced only on a
// strictly smaller whole-unit distance. Random boards, positions and hearing
// sets; any difference names the seed that makes it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace tonefield::testing {
namespace {

constexpr unsigned kSeed = 20240611;
constexpr int kBoards = 240;
constexpr int kPositionsPerBoard = 40;

// The plain scan, the distance written out as the layout's rule states it.
template <typename Eligible>
CellRef scan(const Form1& f, Eligible eligible) {
  double best = kNoBestDistance;
  CellRef ref;
  for (int c = 1; c <= f.boardSide; ++c) {
    for (int r = 1; r <= f.boardSide; ++r) {
      const double dx = f.cursorX - f.cellX(c, r), dy = f.cursorY - f.cellY(c, r);
      const double d = std::floor(std::sqrt(dx * dx + dy * dy));
      if (d < best && eligible(c, r)) {
        best = d;
        ref = CellRef{c, r};
      }
    }
  }
  return ref;
}

CellRef scanCell(const Form1& f) {
  return scan(f, [](int, int) { return true; });
}
CellRef scanFile(const Form1& f) {
  return scan(f, [&f](int c, int r) { return !f.cellPath(c, r).empty(); });
}

// The hearing set as a scan: each free slot in order, seeing the slots filled
// before it.
void scanHears(const Form1& f, std::array<int, 4>& col, std::array<int, 4>& row) {
  for (int s = 0; s < kHearingSlots; ++s) {
    if (col[s] != -1) continue;
    const CellRef best = scan(f, [&](int c, int r) {
      if (f.cellPath(c, r).empty()) return false;
      for (int k = 0; k < kHearingSlots; ++k) {
        if (col[k] == c && row[k] == r) return false;
      }
      return true;
    });
    if (best.found()) {
      col[s] = best.col;
      row[s] = best.row;
    }
  }
}

std::string text(CellRef c) {
  return "(" + std::to_string(c.col) + ", " + std::to_string(c.row) + ")";
}

class GridSearchTest : public ::testing::Test {
 protected:
  // Names spread over a few first letters, so that a filter keeps some.
  static std::vector<std::string> names(std::mt19937& rng, int n) {
    std::vector<std::string> out;
    std::uniform_int_distribution<int> letter(0, 3);
    for (int i = 0; i < n; ++i)
      out.push_back(std::string(1, "abcq"[letter(rng)]) + std::to_string(i) + ".wav");
    return out;
  }

  // One coordinate: on a grid line, on a midpoint, anywhere on or near the
  // board, or far off it.
  static double coordinate(std::mt19937& rng, int side) {
    const double extent = kCellSpacing * (side - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> line(-2, side + 1);
    std::uniform_real_distribution<double> near(-1000, extent + 1000);
    std::uniform_real_distribution<double> far(-30000, extent + 30000);
    switch (kind(rng)) {
      case 0:
      case 1:
        return kCellSpacing * (line(rng) - 1);
      case 2:
      case 3:
        return kCellSpacing * (line(rng) - 1) + kCellSpacing / 2;
      case 4:
        return std::floor(far(rng));
      case 5:
        return near(rng);  // a fraction now and then, as a steady pointer gives
      default:
        return std::floor(near(rng));
    }
  }

  // A random hearing set: each slot free (with a stale row) or holding a
  // distinct cell.
  static void randomHearing(std::mt19937& rng, Form1& f) {
    std::uniform_int_distribution<int> index(1, f.boardSide), free(0, 2);
    for (int s = 0; s < kHearingSlots; ++s) {
      f.hearCol[s] = -1;
      f.hearRow[s] = index(rng);
      if (free(rng) == 0) continue;
      const int c = index(rng), r = index(rng);
      bool taken = false;
      for (int k = 0; k < s; ++k) taken |= f.hearCol[k] == c && f.hearRow[k] == r;
      if (!taken) f.hearCol[s] = c, f.hearRow[s] = r;
    }
  }
};

TEST_F(GridSearchTest, EveryResultIsTheScans) {
  for (int b = 0; b < kBoards; ++b) {
    const unsigned seed = kSeed + static_cast<unsigned>(b);
    std::mt19937 rng(seed);
    platform::fake::FakePlatform fake;
    Form1 form(fake.seams());
    const int sizes[] = {0, 1, 5, 30, 200, 623, 624, 625, 700, 1500, 3000};
    std::uniform_int_distribution<int> pick(0, std::size(sizes) - 1);
    fake.window.files["/w"] = names(rng, sizes[pick(rng)]);
    form.load();
    std::uniform_int_distribution<int> shape(0, 5);
    const int kind = shape(rng);
    if (kind == 1) form.setboard("Q");  // a filter leaving about a quarter
    if (kind == 2 || kind == 3) {
      // Sparse: most files gone, holes anywhere.
      const double keep = kind == 2 ? 0.1 : 0.005;
      std::bernoulli_distribution kept(keep);
      for (int c = 1; c <= form.boardSide; ++c) {
        for (int r = 1; r <= form.boardSide; ++r) {
          if (!kept(rng)) form.cellPath(c, r).clear();
        }
      }
    }
    for (int p = 0; p < kPositionsPerBoard; ++p) {
      form.cursorX = coordinate(rng, form.boardSide);
      form.cursorY = coordinate(rng, form.boardSide);
      std::ostringstream where;
      where.precision(17);
      where << "seed " << seed << " position " << p << " at (" << form.cursorX << ", "
            << form.cursorY << "), side " << form.boardSide;
      SCOPED_TRACE(where.str());
      ASSERT_EQ(text(form.nearestcell()), text(scanCell(form)));
      ASSERT_EQ(text(form.nearestfile()), text(scanFile(form)));

      randomHearing(rng, form);
      const auto wasFree = form.hearCol;
      auto col = form.hearCol, row = form.hearRow;
      scanHears(form, col, row);
      form.sethears();
      ASSERT_EQ(form.hearCol, col);
      ASSERT_EQ(form.hearRow, row);
      for (int s = 0; s < kHearingSlots; ++s) {
        if (wasFree[s] == -1 && col[s] != -1) {
          EXPECT_EQ(form.voiceFile[s], form.cellPath(col[s], row[s]));
        }
      }
    }
  }
}

// Positions where many cells lie at the same whole-unit distance, on full and
// holed boards: the lowest column, then the lowest row, must win.
TEST_F(GridSearchTest, ExactTiesGoToTheScansFirst) {
  platform::fake::FakePlatform fake;
  Form1 form(fake.seams());
  fake.window.files["/w"] = numberedNames(900);  // 31 x 31
  form.load();
  const double h = kCellSpacing / 2;
  const std::vector<std::pair<double, double>> positions = {{h, h},
                                                            {h, 0},
                                                            {0, h},
                                                            {5 * 550 + h, 7 * 550 + h},
                                                            {276, 545},
                                                            {-300, -300},
                                                            {-h, -h},
                                                            {30 * 550 + h, 30 * 550 + h},
                                                            {15 * 550, 8250},
                                                            {15 * 550 + h, 0},
                                                            {-9000, 15 * 550},
                                                            {30 * 550 + 9000, h}};
  for (int holes = 0; holes < 3; ++holes) {
    for (auto [x, y] : positions) {
      form.cursorX = x;
      form.cursorY = y;
      SCOPED_TRACE("holes " + std::to_string(holes) + " at (" + std::to_string(x) + ", " +
                   std::to_string(y) + ")");
      EXPECT_EQ(text(form.nearestcell()), text(scanCell(form)));
      EXPECT_EQ(text(form.nearestfile()), text(scanFile(form)));
      form.hearCol = {-1, -1, -1, -1};
      auto col = form.hearCol, row = form.hearRow;
      scanHears(form, col, row);
      form.sethears();
      EXPECT_EQ(form.hearCol, col);
      EXPECT_EQ(form.hearRow, row);
    }
    // Holes around the tie points, so that the winners move outward.
    for (int c = 1; c <= 8; ++c) {
      for (int r = 1; r <= 9; ++r) form.cellPath(c + holes * 8, r + holes * 3).clear();
    }
  }
}

// Before the first layout every cell lies at (0, 0), and far-off or
// non-number positions find nothing, as in the scan.
TEST_F(GridSearchTest, UnlaidAndUnreachablePositionsMatchTheScan) {
  platform::fake::FakePlatform fake;
  Form1 form(fake.seams());
  const double positions[][2] = {{0, 0},   {7000, 7000},  {9998, 0},      {20000, 0},
                                 {NAN, 0}, {0, INFINITY}, {-INFINITY, 5}, {1e300, 1e300}};
  for (auto [x, y] : positions) {
    form.cursorX = x;
    form.cursorY = y;
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_EQ(text(form.nearestcell()), text(scanCell(form)));
  }
  fake.window.files["/w"] = numberedNames(50);
  form.load();
  for (auto [x, y] : positions) {
    form.cursorX = x;
    form.cursorY = y;
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_EQ(text(form.nearestcell()), text(scanCell(form)));
    EXPECT_EQ(text(form.nearestfile()), text(scanFile(form)));
  }
}

}  // namespace
}  // namespace tonefield::testing
