// A sound reader that serves generated sounds from memory. Fill it before the
// analysis starts; reads may then come from any thread.
#pragma once

#include <atomic>
#include <map>
#include <new>
#include <set>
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
  // Ignores maxSeconds: a sound is served as it was put in.
  bool read(const std::string& path, double, SoundSink& sink) override {
    ++reads;
    const auto it = sounds.find(path);
    if (it == sounds.end()) return false;
    if (outOfMemory.count(path)) {
      // As a decoder or the sink would fail: after the first block.
      const DecodedSound& s = it->second.sound;
      sink.begin({s.sampleRate, s.channels, s.totalFrames});
      sink.take(s.samples.data(),
                std::min<std::size_t>(1, s.samples.size() / static_cast<std::size_t>(s.channels)));
      throw std::bad_alloc();
    }
    return handOver(it->second.sound, sink, blockFrames);
  }

  struct Entry {
    FileStamp stamp;
    DecodedSound sound;
    std::string format = "WAV";
  };
  std::map<std::string, Entry> sounds;
  // Paths whose read throws std::bad_alloc, as when memory runs out.
  std::set<std::string> outOfMemory;
  std::size_t blockFrames = kMaxBlockSamples;  // the most frames a block
  std::atomic<int> reads{0};
};

}  // namespace platform::fake
