// The background work behind the arrangement by sound: describes the files
// of a listing (from the feature cache where it still knows them), then
// places them on the board. One job runs at a time on its own thread and
// uses all cores but one for the descriptions.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/feature_cache.h"
#include "platform/sound_reader.h"
#include "tonefield/analysis/analyse_files.h"

namespace tonefield {

struct ArrangementRequest {
  std::vector<std::string> paths;  // in name order: the k-th fills cell k
  int side = 0;                    // of the board's used square; 0 describes only
};

struct ArrangementResult {
  ArrangementRequest request;
  std::vector<analysis::AnalysedFile> files;  // one per path
  std::vector<std::size_t> itemOfCell;        // the path index for each cell
};

class ArrangementJob {
 public:
  // Neither seam may be null; both must outlive the job.
  ArrangementJob(platform::SoundReader& reader, platform::FeatureCache* cache);
  ArrangementJob(const ArrangementJob&) = delete;
  ArrangementJob& operator=(const ArrangementJob&) = delete;
  // Stops the work after the files being described now, and waits for it.
  ~ArrangementJob();

  // Starts work on request; returns false (and starts nothing) while busy.
  bool start(ArrangementRequest request);
  bool busy() const { return running_; }
  // Share of the current job's files described, 0..1.
  double progress() const;
  // Takes the result of the job that has finished, if any.
  std::optional<ArrangementResult> takeResult();
  // Waits until the current job, if any, has finished.
  void wait();

 private:
  void run(ArrangementRequest request);

  platform::SoundReader& reader_;
  platform::FeatureCache* cache_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> total_{0};
  std::mutex mutex_;
  std::optional<ArrangementResult> result_;
  // What the cache held when first read, and every description since.
  std::map<std::string, platform::CachedFeatures> known_;
  bool cacheRead_ = false;
};

}  // namespace tonefield
