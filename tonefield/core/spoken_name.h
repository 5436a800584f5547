// A file's name as the announcements speak it.
#pragma once

#include <string>

namespace tonefield {

// The bare name less its last four characters, the ".wav" extension. When
// every sound format is listed, extensions vary in length: the name loses
// whatever follows its last dot.
inline std::string spokenName(const std::string& bareName, bool anyExtension = false) {
  if (anyExtension) {
    const std::size_t dot = bareName.rfind('.');
    if (dot != std::string::npos && dot > 0) return bareName.substr(0, dot);
  }
  return bareName.substr(0, bareName.size() >= 4 ? bareName.size() - 4 : 0);
}

}  // namespace tonefield
