// Where the sound descriptions are kept between runs.
#pragma once

#include <string>

namespace platform::sqlite {

// The cache folder under the XDG rules: $XDG_CACHE_HOME/tonefield when that
// is an absolute path, else $HOME/.cache/tonefield; empty when neither is
// known. Either argument may be null (the variable is not set).
std::string featureCacheFolder(const char* xdgCacheHome, const char* home);

// Makes folder and any missing parents, each readable by the user alone.
// Returns 0, or the errno of the step that failed.
int makePrivateFolder(const std::string& folder);

}  // namespace platform::sqlite
