// The decoding seam of the sound analysis: file stamps and reads that hand
// the frames over a block at a time, so that no reader holds a whole file.
// Every method may be called from any thread, also from several at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What identifies one version of a file: its size and its modification time.
struct FileStamp {
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What a file's header says of its sound, before the first frame.
struct SoundFormat {
  int sampleRate = 0;
  int channels = 0;
  std::int64_t headerFrames = 0;  // the length as written, which may be wrong
};

// The most samples (frames times channels) in one block: a block holds at
// least one frame, so a file of more channels gets blocks of one frame.
inline constexpr std::size_t kMaxBlockSamples = std::size_t{1} << 16;

// Takes a file's frames as they are decoded.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Before the first block; rate and channels are positive.
  virtual void begin(const SoundFormat& format) = 0;
  // frames frames, channels interleaved, samples in -1..1; valid during the
  // call only.
  virtual void take(const float* samples, std::size_t frames) = 0;
  // After the last block: the file's whole length in frames. That is the
  // frames decoded when the decoding reached the end of the file, else (the
  // time limit stopped it) the header's length or the frames decoded,
  // whichever is more.
  virtual void end(std::int64_t totalFrames) = 0;
};

// What a file's header says of it, without decoding.
struct SoundInfo {
  int sampleRate = 0;
  int channels = 0;
  std::int64_t frames = 0;
  std::string format;  // the container as users name it: "WAV", "FLAC", "Ogg Vorbis", ...
};

class SoundReader {
 public:
  virtual ~SoundReader() = default;
  // Returns the file's header facts, or nullopt when it cannot be read as sound.
  virtual std::optional<SoundInfo> info(const std::string& path) = 0;
  // Returns the file's stamp, or nullopt when it does not exist.
  virtual std::optional<FileStamp> stamp(const std::string& path) = 0;
  // Decodes at most maxSeconds from the start of the file into sink, in
  // blocks of at most kMaxBlockSamples samples, and returns true after
  // sink.end. Returns false when the file cannot be read as sound (sink may
  // then have had begin and some blocks, never end). An exception from sink
  // leaves through read, the file closed.
  virtual bool read(const std::string& path, double maxSeconds, SoundSink& sink) = 0;
};

// A sound held whole: the samples of a sound made in memory, or of a file
// read into a CollectedSound.
struct DecodedSound {
  int sampleRate = 0;
  int channels = 0;
  std::int64_t totalFrames = 0;  // the whole sound's length; samples may hold fewer
  std::vector<float> samples;    // channels interleaved
};

// Hands sound to sink as a reader hands a file, in blocks of at most
// blockFrames frames (and kMaxBlockSamples samples). Returns false, calling
// nothing, when the sound has no positive rate or channel count.
inline bool handOver(const DecodedSound& sound, SoundSink& sink,
                     std::size_t blockFrames = kMaxBlockSamples) {
  if (sound.sampleRate <= 0 || sound.channels <= 0) return false;
  sink.begin({sound.sampleRate, sound.channels, sound.totalFrames});
  const auto channels = static_cast<std::size_t>(sound.channels);
  const std::size_t frames = sound.samples.size() / channels;
  const std::size_t block =
      std::max<std::size_t>(1, std::min(blockFrames, kMaxBlockSamples / channels));
  for (std::size_t at = 0; at < frames; at += block) {
    sink.take(sound.samples.data() + at * channels, std::min(block, frames - at));
  }
  sink.end(sound.totalFrames);
  return true;
}

// A sink that keeps every frame it takes: for tests and tools that want a
// file whole. The analysis never holds a file so.
class CollectedSound final : public SoundSink {
 public:
  void begin(const SoundFormat& format) override {
    sound = DecodedSound{format.sampleRate, format.channels, format.headerFrames, {}};
    blocks = 0;
  }
  void take(const float* samples, std::size_t frames) override {
    sound.samples.insert(sound.samples.end(), samples,
                         samples + frames * static_cast<std::size_t>(sound.channels));
    ++blocks;
  }
  void end(std::int64_t totalFrames) override { sound.totalFrames = totalFrames; }

  DecodedSound sound;
  int blocks = 0;  // blocks taken since begin
};

}  // namespace platform
