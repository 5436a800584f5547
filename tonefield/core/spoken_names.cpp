// The names announcements give files. A library often holds one name in
// several folders (bd_01 in two kits); said alone, two such files cannot be
// told apart, so under --recursive a name that is not unique brings its
// folder along. A plain listing of one folder says names as they are.
#include <algorithm>

#include "tonefield/core/form1.h"
#include "tonefield/core/spoken_name.h"

namespace tonefield {
namespace {

std::string bareName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::string Form1::folderBelowOpened(const std::string& path) const {
  std::string rest = path;
  const std::string opened = File1.path + "/";
  if (rest.rfind(opened, 0) == 0) rest = rest.substr(opened.size());
  const std::size_t slash = rest.find_last_of('/');
  return slash == std::string::npos ? std::string() : rest.substr(0, slash);
}

std::string Form1::nameToSay(const std::string& path) const {
  const std::string name = spokenName(bareName(path), options.allFormats);
  if (!options.recursive) return name;
  // Indexed when first asked after a layout, so a layout of a large folder
  // that says no name costs nothing here.
  if (!spokenNamesIndexed) {
    spokenNamesIndexed = true;
    pathOfSpokenName.clear();
    sharedSpokenNames.clear();
    for (const std::string& item : File1.items) {
      const std::string listed = spokenName(bareName(item), options.allFormats);
      if (!pathOfSpokenName.emplace(listed, File1.path + "/" + item).second) {
        sharedSpokenNames.insert(listed);
      }
    }
  }
  bool shared = sharedSpokenNames.count(name) > 0;
  if (!shared) {
    const auto listed = pathOfSpokenName.find(name);
    shared = listed != pathOfSpokenName.end() && listed->second != path;
  }
  if (!shared) {
    shared = std::any_of(List2.begin(), List2.end(), [&](const std::string& picked) {
      return picked != path && spokenName(bareName(picked), options.allFormats) == name;
    });
  }
  if (!shared) return name;
  const std::string folder = folderBelowOpened(path);
  return name + " in " + (folder.empty() ? "the opened folder" : folder);
}

}  // namespace tonefield
