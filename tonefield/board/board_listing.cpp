/*
 * Serves the layout at both ends: the query it passes to listFiles, and the cell name cut from
 * each path that comes back.
 */
#include "tonefield/board/board_listing.h"

namespace tonefield {
namespace {

// Every format the sound loader reads, by the extensions its files carry.
const char* const kSoundSuffixes[] = {".wav",  ".flac", ".aif", ".aiff", ".aifc", ".ogg", ".oga",
                                      ".opus", ".mp3",  ".w64", ".rf64", ".caf",  ".au",  ".snd"};

}  // namespace

platform::FileQuery boardListing(const std::string& folder, const std::string& prefix,
                                 const Options& options) {
  platform::FileQuery query{folder, prefix, {".wav"}, options.recursive};
  if (options.allFormats)
    query.suffixes.assign(std::begin(kSoundSuffixes), std::end(kSoundSuffixes));
  return query;
}

std::string listedName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // With "drums/kick.wav" the slash is at 5 and substr(6) gives "kick.wav"; a path without a slash
  // is returned whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tonefield
