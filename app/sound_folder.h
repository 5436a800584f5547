// The optional folder argument: which folder the board lists instead of the
// program folder.
#pragma once

#include <optional>
#include <string>

namespace app {

struct FolderChoice {
  std::string folder;  // absolute, no trailing separator; empty: the program folder
  std::string error;   // set when the argument cannot be used
};

// Reads the arguments after the program name: none, or one folder that must
// exist and be readable.
FolderChoice chooseSoundFolder(int argc, char* argv[]);

}  // namespace app
