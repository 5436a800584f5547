// A file's name as the announcements speak it.
#pragma once

#include <string>

namespace tonefield {

// The bare name less its last four characters, the ".wav" extension.
inline std::string spokenName(const std::string& bareName) {
  return bareName.substr(0, bareName.size() >= 4 ? bareName.size() - 4 : 0);
}

}  // namespace tonefield
