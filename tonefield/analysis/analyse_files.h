// Describes many files at once on worker threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/sound_reader.h"
#include "tonefield/analysis/sound_features.h"

namespace tonefield::analysis {

struct AnalysedFile {
  platform::FileStamp stamp;  // the version that was described
  Features features;          // a file that cannot be read is described as silence
};

// Describes paths[i] into the i-th result on `threads` threads (at least one),
// adding 1 to done after each file. A file whose description runs out of
// memory (std::bad_alloc) is described as one that cannot be read. Stops early when cancel becomes
// true; results not reached then stay empty (no features).
std::vector<AnalysedFile> analyseFiles(platform::SoundReader& reader,
                                       const std::vector<std::string>& paths, int threads,
                                       std::atomic<std::size_t>& done,
                                       const std::atomic<bool>& cancel);

// All cores but one, and at least one.
int analysisThreads();

}  // namespace tonefield::analysis
