// Jumps across the board: Ctrl+arrows five cells, Home and End to the first
// and last file, Page Up and Page Down to the top and bottom of the column.
// Each ends as an arrow step does, on the nearest file.
#include "platform/input_codes.h"
#include "tonefield/core/form1.h"

namespace tonefield {
namespace {

using namespace platform::input;

constexpr int kJumpCells = 5;

// The first (or last) cell holding a file, row by row; (-1, -1) for none.
CellRef boardEnd(const Form1& f, bool last) {
  CellRef found;
  for (int r = 1; r <= f.boardSide; ++r) {
    for (int c = 1; c <= f.boardSide; ++c) {
      if (f.cellPath(c, r).empty()) continue;
      if (!last) return {c, r};
      found = {c, r};
    }
  }
  return found;
}

// The top (or bottom) cell of column col holding a file; (-1, -1) for none.
CellRef columnEnd(const Form1& f, int col, bool bottom) {
  CellRef found;
  for (int r = 1; r <= f.boardSide; ++r) {
    if (f.cellPath(col, r).empty()) continue;
    if (!bottom) return {col, r};
    found = {col, r};
  }
  return found;
}

}  // namespace

bool Form1::jump(int keyCode, int shift) {
  if (shift == kCtrlBit && keyCode >= kKeyLeft && keyCode <= kKeyDown) {
    const double step = kJumpCells * kCellSpacing;
    if (keyCode == kKeyLeft) cursorX -= step;
    if (keyCode == kKeyRight) cursorX += step;
    if (keyCode == kKeyUp) cursorY -= step;
    if (keyCode == kKeyDown) cursorY += step;
  } else if (shift == 0 && (keyCode == kKeyHome || keyCode == kKeyEnd)) {
    const CellRef to = boardEnd(*this, keyCode == kKeyEnd);
    if (to.found()) {
      cursorX = cellX(to.col, to.row);
      cursorY = cellY(to.col, to.row);
    }
  } else if (shift == 0 && (keyCode == kKeyPageUp || keyCode == kKeyPageDown)) {
    // The column of the file the position is on, or would snap to.
    const CellRef here = nearestfile();
    const CellRef to = here.found() ? columnEnd(*this, here.col, keyCode == kKeyPageDown) : here;
    if (to.found()) {
      cursorX = cellX(to.col, to.row);
      cursorY = cellY(to.col, to.row);
    }
  } else {
    return false;
  }
  snaptofile();
  sayArrival();
  return true;
}

}  // namespace tonefield
