// Puts the selection on the clipboard as one file drop.
#include <algorithm>

#include "tonefield/core/form1.h"
#include "tonefield/unwired/form2.h"

namespace tonefield {
namespace {

// The drop always carries at least this many slots, empty ones after the names.
constexpr std::size_t kDropSlots = 501;

}  // namespace

void Form1::toclipboard() {
  // A selection larger than the fixed table gets a table that fits it, so no
  // file is dropped from the export.
  std::vector<std::string> table(std::max(kDropSlots, List2.size()));
  std::copy(List2.begin(), List2.end(), table.begin());
  form2().ClipboardSetFiles(table);
}

}  // namespace tonefield
