// The hearing set: gives every free hearing slot the nearest file that no
// slot holds.
#include "tonefield/board/grid_search.h"
#include "tonefield/core/form1.h"

namespace tonefield {

CellRef Form1::nearestFreeFile() const {
  return nearestOnGrid(*this, [this](int c, int r) {
    if (cellPath(c, r).empty()) return false;
    for (int k = 0; k < kHearingSlots; ++k) {
      if (hearCol[k] == c && hearRow[k] == r) return false;
    }
    return true;
  });
}

void Form1::sethears() {
  for (int s = 0; s < kHearingSlots; ++s) {
    if (hearCol[s] != -1) continue;
    const CellRef best = nearestFreeFile();
    if (best.found()) {
      hearCol[s] = best.col;
      hearRow[s] = best.row;
      setsound(s, cellPath(best.col, best.row));
    }
  }
}

}  // namespace tonefield
