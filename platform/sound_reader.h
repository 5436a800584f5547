// The decoding seam of the sound analysis: file stamps and whole-file reads.
// Every method may be called from any thread, also from several at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What identifies one version of a file: its size and its modification time.
struct FileStamp {
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A decoded sound at the file's own rate, channels interleaved, samples in -1..1.
struct DecodedSound {
  int sampleRate = 0;
  int channels = 0;
  std::int64_t totalFrames = 0;  // the whole file's length; samples may hold fewer
  std::vector<float> samples;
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
  // Decodes at most maxSeconds from the start of the file; nullopt when
  // the file cannot be read as sound.
  virtual std::optional<DecodedSound> read(const std::string& path, double maxSeconds) = 0;
  // As read, into sound, whose buffer a reader may reuse: a caller that
  // reads many files in turn then asks for memory only now and then.
  // Returns false (sound unspecified) when the file cannot be read as sound.
  virtual bool readInto(const std::string& path, double maxSeconds, DecodedSound& sound) {
    auto read = this->read(path, maxSeconds);
    if (read) sound = std::move(*read);
    return read.has_value();
  }
};

}  // namespace platform
