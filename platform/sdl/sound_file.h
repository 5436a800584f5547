// An open sound file, ready to be read as float frames folded to at most two
// channels: libsndfile's handle, the frame count the file truly holds and the
// down-mix of its channels.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/downmix.h"

namespace platform::sdl {

struct SndCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndHandle = std::unique_ptr<SNDFILE, SndCloser>;

class SoundFile {
 public:
  // Opens path without blocking and reads its header only. Null with *error set
  // when the file cannot be played.
  static std::unique_ptr<SoundFile> open(const std::string& path, std::string* error);
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  SNDFILE* handle() const { return file_.get(); }
  int fd() const { return fd_; }
  long long fileSize() const { return size_; }
  const SF_INFO& info() const { return info_; }
  // The frames to play: libsndfile's count, capped by the fact chunk of a
  // compressed WAV (libsndfile may decode a block past the data); -1 when unknown.
  long long frames() const { return frames_; }
  int channels() const { return info_.channels; }
  int outChannels() const { return info_.channels < 2 ? info_.channels : 2; }
  int rate() const { return info_.samplerate; }
  bool isFloat() const;
  const DownMix* downMix() const { return downMix_.get(); }

 private:
  SoundFile() = default;

  int fd_ = -1;
  long long size_ = 0;
  SndHandle file_;
  SF_INFO info_{};
  long long frames_ = -1;
  std::unique_ptr<DownMix> downMix_;  // null for one or two channels
};

// Reads a file in chunks of float frames folded to its output channels, or as
// libsndfile's 16-bit samples where it has at most two channels, never past the
// frames it truly holds.
class FoldingReader {
 public:
  static constexpr std::size_t kChunkFrames = 16384;

  // handle may be another handle on the same file (one per thread).
  FoldingReader(const SoundFile& file, SNDFILE* handle);
  explicit FoldingReader(const SoundFile& file) : FoldingReader(file, file.handle()) {}

  // Returns the number of frames read into frames(); 0 at the end.
  std::size_t next(std::size_t most = kChunkFrames);
  // Reads at most most frames into to as libsndfile converts them to 16 bits, with
  // the same limit and position as next; returns the frames read, 0 at the end.
  // Only for a file of one or two channels, which needs no down-mix: to holds most
  // frames of the file's own channels.
  std::size_t nextShorts(std::int16_t* to, std::size_t most);
  // Moves to frame; false when the file cannot seek there.
  bool seek(long long frame);
  const float* frames() const { return downMix_ ? folded_.data() : raw_.data(); }

 private:
  // most cut to the frames left before the file's length.
  std::size_t within(std::size_t most) const;

  SNDFILE* f_;
  const DownMix* downMix_;
  int channels_, outChannels_;
  long long limit_, position_ = 0;
  std::vector<float> raw_, folded_;
};

}  // namespace platform::sdl
