// F12, "more like this": the board arranged around the file under the
// position, and F5's way back to the order before it.
#include "tonefield/analysis/like_arrangement.h"
#include "tonefield/arrangement/arrangement_state.h"
#include "tonefield/core/numbers.h"

namespace tonefield {
namespace {

std::string fileCount(const SoundArrangement& a) {
  return decimal(static_cast<long long>(a.nameOrder.size())) + " files";
}

}  // namespace

bool allDescribed(const SoundArrangement& a) {
  for (const auto& [path, name] : a.nameOrder) {
    if (!a.described.count(path)) return false;
  }
  return true;
}

void placeLike(Form1& form) {
  SoundArrangement& a = *form.arrangement;
  a.likeWaiting = false;
  const std::vector<std::string> paths = listedPaths(a);
  std::size_t like = paths.size();
  std::vector<analysis::Features> features;
  features.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == a.likePath) like = i;
    const auto it = a.described.find(paths[i]);
    features.push_back(it == a.described.end() ? analysis::Features{} : it->second.features);
  }
  if (like == paths.size()) {  // not on this board: the order stays as it is
    a.like = false;
    return;
  }
  const std::string match = form.currentMatchPath();
  placeCells(form, analysis::arrangeAround(features, like, a.side));
  form.refreshMatches(match);
  const std::size_t centre = analysis::centreCell(paths.size(), a.side);
  const int c = static_cast<int>(centre) % a.side + 1, r = static_cast<int>(centre) / a.side + 1;
  form.cursorX = form.cellX(c, r);
  form.cursorY = form.cellY(c, r);
  rehear(form);
  form.announce("Like " + form.nameToSay(a.likePath) + ", " + fileCount(a));
}

void returnFromLike(Form1& form) {
  SoundArrangement& a = *form.arrangement;
  a.like = false;
  a.likeWaiting = false;
  std::vector<std::size_t> identity(a.nameOrder.size());
  for (std::size_t k = 0; k < identity.size(); ++k) identity[k] = k;
  if (!a.bySound) {
    placeCellsKeepingFile(form, identity);
    rehear(form);
    form.announce("Arranged by name, " + fileCount(a));
    return;
  }
  std::vector<std::string> paths = listedPaths(a);
  const auto known = a.arranged.find(paths);
  if (known != a.arranged.end()) {
    placeCellsKeepingFile(form, known->second);
    rehear(form);
    form.announce("Arranged by sound, " + fileCount(a));
    return;
  }
  // The sound order of this listing is still being worked out: name order
  // until it lands, as when F5 first asks for it.
  placeCellsKeepingFile(form, identity);
  rehear(form);
  if (!requestAnalysis(form, ArrangementRequest{std::move(paths), a.side})) {
    a.bySound = false;
    form.announce("Arranged by name, " + fileCount(a));
    return;
  }
  a.announceEnd = true;
  a.endWithCount = true;
  a.endQuietly = false;
  form.announce("Arranging by sound, 0 percent");
}

void Form1::arrangeLikeThis() {
  SoundArrangement& a = arrangementOf(*this);
  const CellRef here = nearestfile();
  if (!here.found()) {
    announce("Nothing here");
    return;
  }
  if (allDescribed(a)) {
    a.like = true;
    a.likePath = cellPath(here.col, here.row);
    // What the order before would still have said gives way to this.
    a.announceEnd = false;
    placeLike(*this);
    return;
  }
  if (!requestAnalysis(*this, ArrangementRequest{listedPaths(a), a.side})) {
    announce("Arranged by name, " + fileCount(a));
    return;
  }
  a.like = true;
  a.likeWaiting = true;
  a.likePath = cellPath(here.col, here.row);
  a.announceEnd = false;
  announce("Arranging by sound, 0 percent");
}

}  // namespace tonefield
