// The main window's state for the arrangement by sound and loudness matching.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/window.h"
#include "tonefield/arrangement/arrangement_job.h"

namespace tonefield {

// How often the window looks for finished work: a check of two numbers, so
// often enough that the board changes as soon as the analysis ends.
inline constexpr int kArrangementPollMs = 50;
inline constexpr int kPollsBetweenProgress = 10000 / kArrangementPollMs;  // at most every 10 s
inline constexpr double kTargetLufs = -23;
inline constexpr double kMaxBoostCentibels = 1200;

struct SoundArrangement {
  bool bySound = false;
  bool matched = false;
  std::unique_ptr<ArrangementJob> job;
  std::unique_ptr<platform::Timer> poll;
  // The board as setboard filled it: (path, name) of cell k, row by row.
  std::vector<std::pair<std::string, std::string>> nameOrder;
  int side = 0;
  // Finished arrangements by listing (the paths in name order).
  std::map<std::vector<std::string>, std::vector<std::size_t>> arranged;
  // Every file described so far.
  std::unordered_map<std::string, analysis::AnalysedFile> described;
  std::optional<ArrangementRequest> pending;  // waits for the running job
  bool announceEnd = false;                   // say "Arranged by sound" when the arrangement lands
  bool endWithCount = false;                  // ... with the number of files (asked for by F5)
  // A layout's arrangement ends without a word when it lands before progress is said.
  bool endQuietly = false;
  // "More like this" (F12): the board is arranged around likePath, or will be
  // once every listed file is described (likeWaiting). The order before it
  // (bySound) is kept for F5 to go back to; a layout ends it.
  bool like = false;
  bool likeWaiting = false;
  std::string likePath;
  int pollsSinceProgress = 0;
  // Slot offsets worked out for the file each slot held then.
  std::array<std::string, 4> offsetFile;
  std::array<double, 4> offset{};
};

}  // namespace tonefield
