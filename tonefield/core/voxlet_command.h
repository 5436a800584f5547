// The command that speaks one announcement: voxlet beside the executable,
// with the text whole in its one argument.
#pragma once

#include <string>
#include <vector>

namespace tonefield {

struct VoxletCommand {
  std::string program;
  std::vector<std::string> args;
};

inline VoxletCommand voxletCommand(const std::string& programFolder, const std::string& text) {
  return {programFolder + "/voxlet", {"100,2," + text}};
}

}  // namespace tonefield
