// The feature cache as one SQLite database in a folder of its own. Nothing
// happens until the first call: the database is opened (or made) then, on the
// caller's thread. A damaged database (not a database, or corrupt) is set
// aside under another name and made anew. A database another program holds
// past the wait, one made by a newer version of this program, or a folder
// that cannot be written means no cache for the rest of the run, and the file
// is left as it is. Either way the cache says so once, through warn, and
// carries on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/feature_cache.h"

namespace platform::sqlite {

inline constexpr char kFeatureCacheFile[] = "sound-features.sqlite";

// How long a call waits for another program's lock before the run goes on
// without a cache.
inline constexpr int kFeatureCacheLockWaitMs = 1000;

using CacheWarning = std::function<void(const std::string& line)>;

// folder may be empty (no place for a cache is known). Without warn the
// warning goes to stderr as one line.
std::unique_ptr<FeatureCache> makeSqliteFeatureCache(std::string folder, CacheWarning warn = {});

}  // namespace platform::sqlite
