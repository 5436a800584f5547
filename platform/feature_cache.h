// The seam to the store of sound descriptions kept between runs. One thread
// at a time calls it, not necessarily the window thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/sound_reader.h"

namespace platform {

// The description of one version of one file.
struct CachedFeatures {
  FileStamp stamp;
  std::vector<float> features;
};

class FeatureCache {
 public:
  virtual ~FeatureCache() = default;
  // Returns every stored description of this feature version, keyed by full
  // path; empty when the store cannot be read.
  virtual std::map<std::string, CachedFeatures> loadAll(int featureVersion) = 0;
  // Stores descriptions, replacing older ones of the same paths, all or
  // none. A store that cannot be written keeps nothing; the caller is told
  // nothing either way (the store may say why to the user itself).
  virtual void store(int featureVersion,
                     const std::vector<std::pair<std::string, CachedFeatures>>& rows) = 0;
};

}  // namespace platform
