// The board's order (by name or by sound) and loudness matching of previews.
#include "tonefield/arrangement/arrangement_state.h"
#include "tonefield/core/numbers.h"

namespace tonefield {

// Leaves a layout around one file first, if there is one; otherwise switches between name and
// sound, using a stored layout at once where the listing has one.
void Form1::toggleArrangement() {
  SoundArrangement& a = arrangementOf(*this);
  if (a.like) {
    returnFromLike(*this);
    return;
  }
  const std::string count = decimal(static_cast<long long>(a.nameOrder.size())) + " files";
  if (a.bySound) {
    a.bySound = false;
    a.announceEnd = false;
    // Cell k gets nameOrder[k] back, which restores the order by name.
    std::vector<std::size_t> identity(a.nameOrder.size());
    for (std::size_t k = 0; k < identity.size(); ++k) identity[k] = k;
    placeCellsKeepingFile(*this, identity);
    rehear(*this);
    announce("Arranged by name, " + count);
    return;
  }
  std::vector<std::string> paths = listedPaths(a);
  const auto known = a.arranged.find(paths);
  if (known != a.arranged.end()) {
    a.bySound = true;
    placeCellsKeepingFile(*this, known->second);
    rehear(*this);
    announce("Arranged by sound, " + count);
    return;
  }
  if (!requestAnalysis(*this, ArrangementRequest{std::move(paths), a.side})) {
    announce("Arranged by name, " + count);
    return;
  }
  // Set only once the request is accepted, so without a job the board stays in order by name.
  a.bySound = true;
  a.announceEnd = true;
  a.endWithCount = true;
  a.endQuietly = false;
  // Said as the work starts; later shares come from the poll timer.
  announce("Arranging by sound, 0 percent");
}

void Form1::toggleLoudnessMatching() {
  SoundArrangement& a = arrangementOf(*this);
  a.matched = !a.matched;
  a.offsetFile.fill({});
  announce(a.matched ? "Loudness matched" : "Loudness as recorded");
  if (!a.matched) return;
  std::vector<std::string> paths = listedPaths(a);
  bool all = true;
  for (const auto& p : paths) all = all && a.described.count(p);
  if (!all) requestAnalysis(*this, ArrangementRequest{std::move(paths), a.side});
}

double Form1::loudnessOffset(int z) {
  if (!arrangement || !arrangement->matched || z < 0 || z >= kHearingSlots) return 0;
  SoundArrangement& a = *arrangement;
  const std::size_t s = static_cast<std::size_t>(z);
  if (voiceFile[s] == a.offsetFile[s]) return a.offset[s];
  // Noted before the lookup, so a file without a description gives 0 on later calls without
  // another search, until collectArrangement clears offsetFile.
  a.offsetFile[s] = voiceFile[s];
  a.offset[s] = 0;
  const auto it = a.described.find(voiceFile[s]);
  if (it == a.described.end()) return 0;
  // A file changed since it was described plays as recorded until described again.
  const auto stamp = soundReader ? soundReader->stamp(voiceFile[s]) : std::nullopt;
  if (!stamp || !(*stamp == it->second.stamp)) {
    a.described.erase(it);
    // Side 0 asks for the description alone, with no layout.
    requestAnalysis(*this, ArrangementRequest{{voiceFile[s]}, 0});
    return 0;
  }
  const double lufs = it->second.features[analysis::kLoudnessLufs];
  // In hundredths of a decibel: a file 6 LUFS below the target gets 600, or the cap if that is
  // lower, and one 3 above it gets -300.
  a.offset[s] = std::min(kMaxBoostCentibels, (kTargetLufs - lufs) * 100);
  return a.offset[s];
}

}  // namespace tonefield
