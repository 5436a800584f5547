// The nearest-cell search shared by the hearing set and the input commands.
//
// Its result is the one a column-major scan of every cell gives (best
// distance starting at kNoBestDistance, replaced only on a strictly smaller
// whole-unit distance): the eligible cell with the smallest distance, the
// lowest column and then the lowest row among equals. It gets there without
// the scan. The board is a regular grid, so the search starts at the cell
// under the position and visits square rings of cells around it, outward,
// until no cell of an unvisited ring can come within the best distance.
#pragma once

#include <algorithm>
#include <cmath>

#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {

namespace grid_detail {

// A cell in an unvisited ring is left out only when its distance is surely
// above the best one: the distance it computes, rounding included, is at least
// its offset along one axis less a tiny fraction, and a whole unit of slack
// covers that.
inline constexpr double kRoundingSlack = 2;

// The best cell so far in the scan's order.
struct Best {
  double distance = kNoBestDistance;
  CellRef cell;

  void offer(int c, int r, double d) {
    const bool earlier = c < cell.col || (c == cell.col && r < cell.row);
    if (d < distance || (cell.found() && d == distance && earlier)) {
      distance = d;
      cell = CellRef{c, r};
    }
  }
};

// The index (1..side) of the grid line nearest to a board coordinate.
inline int nearestIndex(double v, int side) {
  const double i = std::round(v / kCellSpacing) + 1;
  return static_cast<int>(std::clamp(i, 1.0, static_cast<double>(side)));
}

// True when the tables hold the layout's grid. Before the first layout they
// are all 0, and every cell then lies at (0, 0).
inline bool isLaidOut(const Form1& f) {
  const int n = f.boardSide;
  return f.cellX(1, 1) == 0 && f.cellY(1, 1) == 0 && f.cellX(n, n) == kCellSpacing * (n - 1) &&
         f.cellY(n, n) == kCellSpacing * (n - 1);
}

}  // namespace grid_detail

// The nearest cell for which eligible(col, row) holds, or (-1, -1).
template <typename Eligible>
CellRef nearestOnGrid(const Form1& f, Eligible eligible) {
  using grid_detail::Best;
  const int side = f.boardSide;
  const double x = f.cursorX, y = f.cursorY;
  Best best;
  auto visit = [&](int c, int r) {
    if (eligible(c, r)) best.offer(c, r, boardDistance(x - f.cellX(c, r), y - f.cellY(c, r)));
  };

  // A position that is not a number, or infinite, is at no distance below
  // the start from any cell.
  if (!std::isfinite(x) || !std::isfinite(y)) return best.cell;
  if (!grid_detail::isLaidOut(f)) {
    for (int c = 1; c <= side; ++c) {
      for (int r = 1; r <= side; ++r) visit(c, r);
    }
    return best.cell;
  }

  const int c0 = grid_detail::nearestIndex(x, side);
  const int r0 = grid_detail::nearestIndex(y, side);
  // The smallest offset along x of any column k steps from c0 (and along y of
  // any row k steps from r0); columns farther out lie farther still, as c0
  // is the column nearest to x.
  auto reachX = [&](int k) {
    double reach = HUGE_VAL;
    if (c0 - k >= 1) reach = std::fabs(x - f.cellX(c0 - k, 1));
    if (c0 + k <= side) reach = std::min(reach, std::fabs(x - f.cellX(c0 + k, 1)));
    return reach;
  };
  auto reachY = [&](int k) {
    double reach = HUGE_VAL;
    if (r0 - k >= 1) reach = std::fabs(y - f.cellY(1, r0 - k));
    if (r0 + k <= side) reach = std::min(reach, std::fabs(y - f.cellY(1, r0 + k)));
    return reach;
  };

  for (int k = 0;; ++k) {
    // Every cell of ring k lies k columns or k rows from (c0, r0).
    const double reach = std::min(reachX(k), reachY(k));
    if (reach == HUGE_VAL) break;  // the rings have covered the board
    if (reach > best.distance + grid_detail::kRoundingSlack) break;
    const int cLow = std::max(1, c0 - k), cHigh = std::min(side, c0 + k);
    const int rLow = std::max(1, r0 - k), rHigh = std::min(side, r0 + k);
    for (int c = cLow; c <= cHigh; ++c) {
      if (c == c0 - k || c == c0 + k) {
        for (int r = rLow; r <= rHigh; ++r) visit(c, r);
      } else {
        if (r0 - k >= 1) visit(c, r0 - k);
        if (k > 0 && r0 + k <= side) visit(c, r0 + k);
      }
    }
  }
  return best.cell;
}

}  // namespace tonefield
