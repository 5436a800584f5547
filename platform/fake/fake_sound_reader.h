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
  std::optional<SoundInfo> info(const std::string& path) override {
    const auto it = sounds.find(path);
    if (it == sounds.end()) return std::nullopt;
    const DecodedSound& s = it->second.sound;
    return SoundInfo{s.sampleRate, s.channels, s.totalFrames, it->second.format};
  }
  std::optional<DecodedSound> read(const std::string& path, double) override {
    ++reads;
    const auto it = sounds.find(path);
    if (it == sounds.end()) return std::nullopt;
    return it->second.sound;
  }

  struct Entry {
    FileStamp stamp;
    DecodedSound sound;
    std::string format = "WAV";
  };
  std::map<std::string, Entry> sounds;
  std::atomic<int> reads{0};
};

}  // namespace platform::fake
