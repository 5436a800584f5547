// A sound reader that serves generated sounds from memory. Fill it before the
// analysis starts; reads may then come from any thread.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "platform/sound_reader.h"

namespace platform::fake {

class FakeSoundReader final : public SoundReader {
 public:
  std::optional<FileStamp> stamp(const std::string& path) override {
    const auto it = sounds.find(path);
    if (it == sounds.end()) return std::nullopt;
    return it->second.stamp;
  }
  // Ignores maxSeconds: a sound is served as it was put in.
  bool read(const std::string& path, double, SoundSink& sink) override {
    ++reads;
    const auto it = sounds.find(path);
    if (it == sounds.end()) return false;
    return handOver(it->second.sound, sink, blockFrames);
  }

  struct Entry {
    FileStamp stamp;
    DecodedSound sound;
  };
  std::map<std::string, Entry> sounds;
  std::size_t blockFrames = kMaxBlockSamples;  // the most frames a block
  std::atomic<int> reads{0};
};

}  // namespace platform::fake
