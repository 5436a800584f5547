// The edge cue's sound, generated at start into a private folder of its own
// and removed with it when the program ends.
#pragma once

#include <string>

namespace app {

class EdgeCueSound {
 public:
  // Writes the sound; path() stays empty when it cannot be written.
  EdgeCueSound();
  ~EdgeCueSound();
  EdgeCueSound(const EdgeCueSound&) = delete;
  EdgeCueSound& operator=(const EdgeCueSound&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace app
