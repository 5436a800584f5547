// The hearing set: gives every free hearing slot the nearest file that no
// slot holds.
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {

void Form1::sethears() {
  for (int s = 0; s < kHearingSlots; ++s) {
    if (hearCol[s] != -1) continue;
    int bestCol = -1, bestRow = -1;
    double best = kNoBestDistance;
    for (int c = 1; c <= boardSide; ++c) {
      for (int r = 1; r <= boardSide; ++r) {
        if (cellPath(c, r).empty()) continue;
        bool held = false;
        for (int k = 0; k < kHearingSlots; ++k) held |= hearCol[k] == c && hearRow[k] == r;
        if (held) continue;
        const double d = boardDistance(cursorX - cellX(c, r), cursorY - cellY(c, r));
        if (d < best) {
          best = d;
          bestCol = c;
          bestRow = r;
        }
      }
    }
    if (bestCol != -1 && bestRow != -1) {
      hearCol[s] = bestCol;
      hearRow[s] = bestRow;
      setsound(s, cellPath(bestCol, bestRow));
    }
  }
}

}  // namespace tonefield
