// The nearest-cell search and the snap onto the nearest file.
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {
namespace {

// Scans column by column; ties go to the lowest column, then the lowest row.
CellRef nearest(const Form1& f, bool filesOnly) {
  double best = kNoBestDistance;
  CellRef ref;
  for (int c = 1; c <= f.boardSide; ++c) {
    for (int r = 1; r <= f.boardSide; ++r) {
      const double d = boardDistance(f.cursorX - f.cellX(c, r), f.cursorY - f.cellY(c, r));
      if (d < best && (!filesOnly || !f.cellPath(c, r).empty())) {
        best = d;
        ref = CellRef{c, r};
      }
    }
  }
  return ref;
}

}  // namespace

CellRef Form1::nearestcell() const {
  return nearest(*this, false);
}

CellRef Form1::nearestfile() const {
  return nearest(*this, true);
}

void Form1::snaptofile() {
  const CellRef ref = nearestfile();
  cursorX = kCellSpacing * (ref.col - 1);
  cursorY = kCellSpacing * (ref.row - 1);
}

}  // namespace tonefield
