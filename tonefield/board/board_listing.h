// What a layout lists: the filter and the command line's options turned into
// a folder query, and a listed path turned into the name a cell shows.
#pragma once

#include <string>

#include "platform/file_query.h"
#include "tonefield/core/options.h"

namespace tonefield {

// The query for the files of folder whose names start with prefix: "*.wav"
// of that folder alone, or every sound format, or subfolders too, as options say.
platform::FileQuery boardListing(const std::string& folder, const std::string& prefix,
                                 const Options& options);

// The file's own name: the last part of a listed path.
std::string listedName(const std::string& path);

}  // namespace tonefield
