// The folder argument: which folder the board lists instead of the program
// folder.
#pragma once

#include <string>

namespace app {

struct FolderChoice {
  std::string folder;  // absolute, no trailing separator
  std::string error;   // set when the folder cannot be used
};

// Checks that given names an existing, readable folder.
FolderChoice checkSoundFolder(const std::string& given);

}  // namespace app
