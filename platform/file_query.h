// Which files a folder listing holds: the files of one folder, or of its
// subfolders too, whose names start with a prefix and end in one of the
// suffixes.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FileQuery {
  std::string folder;
  std::string prefix;                 // the file's name starts with it, any case
  std::vector<std::string> suffixes;  // the file's name ends in one of them, any case
  bool recursive = false;             // the files of every subfolder too
};

}  // namespace platform
