#include "tonefield/analysis/analyse_files.h"

#include <algorithm>
#include <new>
#include <thread>

#include "tonefield/analysis/describe_sound.h"

namespace tonefield::analysis {

std::vector<AnalysedFile> analyseFiles(platform::SoundReader& reader,
                                       const std::vector<std::string>& paths, int threads,
                                       std::atomic<std::size_t>& done,
                                       const std::atomic<bool>& cancel) {
  std::vector<AnalysedFile> results(paths.size());
  std::atomic<std::size_t> next{0};
  const Features unreadable = describeSound(platform::DecodedSound{});
  const auto work = [&] {
    // One describer a thread for every file it reads.
    SoundDescriber describer;
    for (std::size_t i = next++; i < paths.size() && !cancel; i = next++) {
      AnalysedFile& r = results[i];
      try {
        const auto stamp = reader.stamp(paths[i]);
        if (stamp) r.stamp = *stamp;
        r.features = reader.read(paths[i], kMaxAnalysisSeconds, describer) ? describer.describe()
                                                                           : unreadable;
      } catch (const std::bad_alloc&) {
        // Out of memory for this file: it counts as one that does not
        // decode, the memory the describer held is given back, and the
        // other files are still described.
        describer.release();
        r.features = unreadable;
      }
      ++done;
    }
  };
  const int extra = std::clamp(threads, 1, 64) - 1;
  std::vector<std::thread> pool;
  for (int t = 0; t < extra; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  return results;
}

int analysisThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? static_cast<int>(cores) - 1 : 1;
}

}  // namespace tonefield::analysis
