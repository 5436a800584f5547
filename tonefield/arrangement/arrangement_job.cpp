/*
 * Runs one request at a time on a worker thread, while the caller polls busy and then collects the
 * outcome with takeResult. Progress passes through atomics and the result through mutex_. known_
 * and cacheRead_ need no lock, because only run touches them and start joins the previous thread
 * before launching another.
 */
#include "tonefield/arrangement/arrangement_job.h"

#include "tonefield/analysis/grid_arrangement.h"

namespace tonefield {

ArrangementJob::ArrangementJob(platform::SoundReader& reader, platform::FeatureCache* cache)
    : reader_(reader), cache_(cache) {}

ArrangementJob::~ArrangementJob() {
  cancel_ = true;
  wait();
}

bool ArrangementJob::start(ArrangementRequest request) {
  if (running_) return false;
  // A finished thread is still joinable, and assigning over it would terminate the program.
  wait();
  done_ = 0;
  total_ = request.paths.size();
  running_ = true;
  thread_ = std::thread([this, r = std::move(request)]() mutable { run(std::move(r)); });
  return true;
}

double ArrangementJob::progress() const {
  const std::size_t total = total_;
  return total ? static_cast<double>(done_) / static_cast<double>(total) : 1.0;
}

std::optional<ArrangementResult> ArrangementJob::takeResult() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<ArrangementResult> r = std::move(result_);
  // Moving from an optional leaves it engaged, so without the reset a second call would return an
  // emptied result.
  result_.reset();
  return r;
}

void ArrangementJob::wait() {
  if (thread_.joinable()) thread_.join();
}

void ArrangementJob::run(ArrangementRequest request) {
  if (!cacheRead_) {
    if (cache_) known_ = cache_->loadAll(analysis::kFeatureVersion);
    cacheRead_ = true;
  }
  ArrangementResult result;
  result.files.resize(request.paths.size());
  // Files whose stamp still matches are not described again.
  std::vector<std::string> fresh;
  std::vector<std::size_t> freshIndex;
  for (std::size_t i = 0; i < request.paths.size(); ++i) {
    const auto stamp = reader_.stamp(request.paths[i]);
    const auto it = known_.find(request.paths[i]);
    if (stamp && it != known_.end() && it->second.stamp == *stamp &&
        it->second.features.size() == static_cast<std::size_t>(analysis::kFeatureCount)) {
      result.files[i] = analysis::AnalysedFile{*stamp, it->second.features};
      ++done_;
    } else {
      fresh.push_back(request.paths[i]);
      // Remembers where each fresh file belongs: if paths 1 and 3 need describing, freshIndex is
      // {1, 3} and described[1] goes to files[3].
      freshIndex.push_back(i);
    }
  }
  const auto described =
      analysis::analyseFiles(reader_, fresh, analysis::analysisThreads(), done_, cancel_);
  std::vector<std::pair<std::string, platform::CachedFeatures>> rows;
  for (std::size_t k = 0; k < fresh.size(); ++k) {
    if (described[k].features.empty()) continue;  // cancelled before this file
    result.files[freshIndex[k]] = described[k];
    platform::CachedFeatures row{described[k].stamp, described[k].features};
    known_[fresh[k]] = row;
    rows.emplace_back(fresh[k], std::move(row));
  }
  if (cache_ && !rows.empty()) cache_->store(analysis::kFeatureVersion, rows);
  if (!cancel_ && request.side > 0) {
    std::vector<analysis::Features> features;
    features.reserve(result.files.size());
    for (const auto& f : result.files) features.push_back(f.features);
    result.itemOfCell = analysis::arrangeOnGrid(features, request.side);
  }
  result.request = std::move(request);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!cancel_) result_ = std::move(result);
  }
  // Cleared last, so that once busy returns false the result is already in place for takeResult.
  running_ = false;
}

}  // namespace tonefield
