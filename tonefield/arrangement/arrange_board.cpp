// Places the files of a listing by sound, with the analysis in the background.
#include <cmath>

#include "tonefield/arrangement/arrangement_state.h"
#include "tonefield/core/numbers.h"

namespace tonefield {

// Creates the state on first use, and only then copies the two options into it; later calls return
// the same object with whatever the toggles have changed. Without a sound reader, job stays null,
// which requestAnalysis reports as false.
SoundArrangement& arrangementOf(Form1& form) {
  if (!form.arrangement) {
    auto a = std::make_unique<SoundArrangement>();
    a->bySound = form.options.arrangeBySound;
    a->matched = form.options.matchLoudness;
    if (form.soundReader) {
      a->job = std::make_unique<ArrangementJob>(*form.soundReader, form.featureCache);
    }
    a->poll = form.seams.window.createTimer([&form] { form.collectArrangement(); });
    a->poll->setInterval(kArrangementPollMs);
    form.arrangement = std::move(a);
  }
  return *form.arrangement;
}

std::vector<std::string> listedPaths(const SoundArrangement& a) {
  std::vector<std::string> paths;
  paths.reserve(a.nameOrder.size());
  for (const auto& [path, name] : a.nameOrder) paths.push_back(path);
  return paths;
}

// Reads from nameOrder and not from the board, so one layout can replace another without first
// restoring the order by name. Board cells count from 1: with side 3, k 5 is column 3, row 2.
void placeCells(Form1& form, const std::vector<std::size_t>& itemOfCell) {
  const SoundArrangement& a = *form.arrangement;
  ++form.boardEdits;
  for (std::size_t k = 0; k < itemOfCell.size() && k < a.nameOrder.size(); ++k) {
    const int c = static_cast<int>(k) % a.side + 1, r = static_cast<int>(k) / a.side + 1;
    form.cellPath(c, r) = a.nameOrder[itemOfCell[k]].first;
    form.cellName(c, r) = a.nameOrder[itemOfCell[k]].second;
  }
}

// The file under the cursor and the current match are noted before placeCells overwrites the
// cells; afterwards the cursor follows that file to its new cell. It stays put when no file was
// found or the same path is still there.
void placeCellsKeepingFile(Form1& form, const std::vector<std::size_t>& itemOfCell) {
  const CellRef here = form.nearestfile();
  const std::string path = here.found() ? form.cellPath(here.col, here.row) : std::string();
  const std::string match = form.currentMatchPath();
  placeCells(form, itemOfCell);
  form.refreshMatches(match);
  if (path.empty() || form.cellPath(here.col, here.row) == path) return;
  const SoundArrangement& a = *form.arrangement;
  for (std::size_t k = 0; k < a.nameOrder.size(); ++k) {
    const int c = static_cast<int>(k) % a.side + 1, r = static_cast<int>(k) / a.side + 1;
    if (form.cellPath(c, r) != path) continue;
    form.cursorX = form.cellX(c, r);
    form.cursorY = form.cellY(c, r);
    return;
  }
}

// Frees each occupied slot before sethears runs, so that no slot still refers to a cell whose file
// has changed.
void rehear(Form1& form) {
  for (int s = 0; s < kHearingSlots; ++s) {
    if (form.hearCol[s] != -1) {
      if (form.voice[s]) form.voice[s]->stop();
      form.hearCol[s] = -1;
    }
  }
  form.sethears();
}

bool requestAnalysis(Form1& form, ArrangementRequest request) {
  SoundArrangement& a = arrangementOf(form);
  if (!a.job) return false;
  if (a.job->busy()) {
    // Only one request can wait: a newer one replaces it, and collectArrangement starts it once
    // the running job has ended.
    a.pending = std::move(request);
  } else {
    a.job->start(std::move(request));
  }
  a.pollsSinceProgress = 0;
  a.poll->setEnabled(true);
  return true;
}

std::string percentDone(const SoundArrangement& a) {
  const double share = a.job && a.job->busy() ? a.job->progress() : 0.0;
  return decimal(static_cast<long long>(std::floor(share * 100)));
}

// Takes the board's present cells as the order by name, so it must run while they still hold that
// order. The resulting path list is also the key under which finished layouts are kept in
// arranged.
void Form1::arrangeBoard() {
  SoundArrangement& a = arrangementOf(*this);
  // A layout ends "more like this" and says nothing more of it.
  a.like = false;
  a.likeWaiting = false;
  const std::size_t n = File1.items.size();
  // One more than the whole root, so the square always has a spare cell and side is never 0: 8
  // files give 3, 9 give 4, none gives 1.
  a.side = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))) + 1;
  a.nameOrder.clear();
  for (std::size_t k = 0; k < n; ++k) {
    const int c = static_cast<int>(k) % a.side + 1, r = static_cast<int>(k) / a.side + 1;
    a.nameOrder.emplace_back(cellPath(c, r), cellName(c, r));
  }
  std::vector<std::string> paths = listedPaths(a);
  if (a.bySound) {
    const auto known = a.arranged.find(paths);
    if (known != a.arranged.end()) {
      placeCells(*this, known->second);
      return;
    }
    // The layout has said its one announcement. When its files must still be
    // described, the end of that work is said too; when they are all known
    // only the placement runs, and it lands without a word unless it
    // outlasts the first progress report.
    a.endQuietly = allDescribed(a);
    a.announceEnd = requestAnalysis(*this, ArrangementRequest{std::move(paths), a.side});
    a.endWithCount = false;
    return;
  }
  // Matching needs the loudness of each file even while the board stays in order by name. Passing
  // side as well gets the layout by sound computed in the same run.
  if (a.matched) {
    bool all = true;
    for (const auto& p : paths) all = all && a.described.count(p);
    if (!all) requestAnalysis(*this, ArrangementRequest{std::move(paths), a.side});
  }
}

// Runs on each tick of the poll timer: reports progress while the job is busy, then stores its
// result, starts a waiting request or, with nothing left to do, stops the timer and places the
// cells.
void Form1::collectArrangement() {
  if (deferDuringLayout([this] { collectArrangement(); })) return;
  SoundArrangement& a = arrangementOf(*this);
  if (a.job && a.job->busy()) {
    // The count rises only while someone waits for the outcome, because the increment is not
    // evaluated otherwise.
    if ((a.announceEnd || a.likeWaiting) && ++a.pollsSinceProgress >= kPollsBetweenProgress) {
      a.pollsSinceProgress = 0;
      a.endQuietly = false;  // a wait long enough to report ends with a word
      announce("Arranging by sound, " + percentDone(a) + " percent");
    }
    return;
  }
  std::optional<ArrangementResult> result = a.job ? a.job->takeResult() : std::nullopt;
  if (result) {
    for (std::size_t i = 0; i < result->files.size(); ++i) {
      // An empty description is not stored, so it cannot replace an earlier good one.
      if (!result->files[i].features.empty()) {
        a.described[result->request.paths[i]] = result->files[i];
      }
    }
    if (result->request.side > 0 && !result->itemOfCell.empty()) {
      // Filed under the paths of the request, as the listing may have changed while the job ran.
      a.arranged[result->request.paths] = result->itemOfCell;
    }
    // Makes loudnessOffset look each slot's file up again, now that new descriptions may be there.
    a.offsetFile.fill({});
  }
  if (a.likeWaiting && allDescribed(a)) placeLike(*this);
  // The timer stays on for the next job, and placing the board by sound waits for that job's end.
  if (a.pending) {
    a.job->start(std::move(*a.pending));
    a.pending.reset();
    return;
  }
  a.poll->setEnabled(false);
  // Arranged around a file, the order before waits for F5. A file the work
  // left undescribed goes to the outermost cells rather than waiting on.
  if (a.like) {
    if (a.likeWaiting) placeLike(*this);
    return;
  }
  if (!a.bySound) return;
  const auto known = a.arranged.find(listedPaths(a));
  if (known == a.arranged.end()) return;
  placeCellsKeepingFile(*this, known->second);
  rehear(*this);
  if (a.announceEnd) {
    a.announceEnd = false;
    if (a.endQuietly) {
      a.endQuietly = false;
      return;
    }
    announce(a.endWithCount ? "Arranged by sound, " +
                                  decimal(static_cast<long long>(a.nameOrder.size())) + " files"
                            : "Arranged by sound");
  }
}

}  // namespace tonefield
