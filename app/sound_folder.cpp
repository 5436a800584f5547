/*
 * Checks the folder argument by using it, then returns it as an absolute path or returns an error
 * text, never both.
 */
#include "app/sound_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {
namespace {

// From /srv, "music/" becomes /srv/music; "/" stays whole. Links and ".." are not resolved.
std::string absolute(std::string path) {
  if (path.empty() || path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

FolderChoice checkSoundFolder(const std::string& given) {
  struct stat st {};
  if (stat(given.c_str(), &st) != 0) {
    return {{}, "cannot open folder " + given + ": " + std::strerror(errno)};
  }
  if (!S_ISDIR(st.st_mode)) return {{}, "cannot open folder " + given + ": not a folder"};
  // Opened only to prove that it can be read, which stat does not show.
  DIR* dir = opendir(given.c_str());
  if (dir == nullptr) return {{}, "cannot open folder " + given + ": " + std::strerror(errno)};
  closedir(dir);
  return {absolute(given), {}};
}

}  // namespace app
