// The command line: tonefield [OPTIONS] [FOLDER], read before any window
// opens so that --help, --version and a bad argument need no display.
#pragma once

#include <string>
#include <vector>

#include "tonefield/core/options.h"

namespace app {

struct CommandLine {
  enum class Action { kRun, kShowHelp, kShowVersion, kFail };
  Action action = Action::kRun;
  tonefield::Options options;
  std::string folder;  // absolute, no trailing separator; empty: the program folder
  std::string error;   // with kFail: what was wrong, without the program prefix
};

// Reads the arguments after the program name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string helpText();

}  // namespace app
