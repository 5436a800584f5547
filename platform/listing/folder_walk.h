// Reads a folder listing from the file system: the regular, non-hidden files
// that a query names, as paths relative to the query's folder.
//
// Order: each folder's entries, files and subfolders together, in listing
// order (name_order.h); a subfolder's files come at the subfolder's place.
// This is the order of the paths compared component by component.
//
// A walk into subfolders follows links to files and folders, enters every
// folder once (by device and inode), and skips a folder it cannot read or has
// already entered (a link loop, or a second link to one folder), with one
// report each. The filter applies to a file's own name, never its folder's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file_query.h"

namespace platform::listing {

// Called once for each folder the walk skips, with a one-line reason.
using SkipReport = std::function<void(const std::string& why)>;

std::vector<std::string> walkFolder(const FileQuery& query, const SkipReport& skipped);

}  // namespace platform::listing
