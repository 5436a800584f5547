/*
 * Picks the cache folder from the environment values passed in and creates it parent first,
 * reporting failures as errno values.
 */
#include "platform/sqlite/feature_cache_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform::sqlite {

std::string featureCacheFolder(const char* xdgCacheHome, const char* home) {
  // A relative XDG_CACHE_HOME is invalid and is to be ignored.
  if (xdgCacheHome && xdgCacheHome[0] == '/') return std::string(xdgCacheHome) + "/tonefield";
  if (home && home[0] == '/') return std::string(home) + "/.cache/tonefield";
  return {};
}

int makePrivateFolder(const std::string& folder) {
  if (folder.empty()) return ENOENT;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const auto slash = folder.find_last_of('/');
  // A slash at index 0 means the parent is the root, which ends the recursion.
  if (slash != std::string::npos && slash > 0) {
    if (const int e = makePrivateFolder(folder.substr(0, slash))) return e;
  }
  // Another process may create the folder after the stat, so EEXIST counts as success.
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return 0;
  return errno;
}

}  // namespace platform::sqlite
