// The selection list: Enter or a click makes the nearest cell's file the whole
// selection; with Shift it is added or taken out. Each change is announced,
// then exported to the clipboard.
#include <algorithm>

#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"
#include "tonefield/core/spoken_name.h"

namespace tonefield {

void Form1::selectnearest() {
  List2.clear();
  const CellRef cell = nearestcell();
  if (!cell.found() || cellPath(cell.col, cell.row).empty()) {
    announce("None selected");
    seams.clipboard.clear();
    return;
  }
  List2.push_back(cellPath(cell.col, cell.row));
  announce(nameToSay(List2.back()) + " selected");
  toclipboard();
}

void Form1::togglenearest() {
  const CellRef cell = nearestcell();
  if (!cell.found() || cellPath(cell.col, cell.row).empty()) {
    announce("None selected");
    return;
  }
  const std::string& path = cellPath(cell.col, cell.row);
  const std::string name = nameToSay(path);
  const auto at = std::find(List2.begin(), List2.end(), path);
  if (at != List2.end()) {
    List2.erase(at);
    announce(name + " removed, " + decimal(static_cast<long long>(List2.size())));
  } else {
    List2.push_back(path);
    announce(name + " selected, " + decimal(static_cast<long long>(List2.size())));
  }
  toclipboard();
}

}  // namespace tonefield
