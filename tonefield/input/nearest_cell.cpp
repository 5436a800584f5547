// The nearest-cell search and the snap onto the nearest file.
#include "tonefield/board/grid_search.h"
#include "tonefield/core/form1.h"

namespace tonefield {

CellRef Form1::nearestcell() const {
  return nearestOnGrid(*this, [](int, int) { return true; });
}

CellRef Form1::nearestfile() const {
  return nearestOnGrid(*this, [this](int c, int r) { return !cellPath(c, r).empty(); });
}

void Form1::snaptofile() {
  const CellRef ref = nearestfile();
  cursorX = kCellSpacing * (ref.col - 1);
  cursorY = kCellSpacing * (ref.row - 1);
}

}  // namespace tonefield
