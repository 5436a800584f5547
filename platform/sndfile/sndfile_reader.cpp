/*
 * Decodes sound files through libsndfile behind the SoundReader interface. A call opens the path
 * afresh and closes it before returning, so the reader object has no state and calls on different
 * threads share no handle. Header facts come from opening alone, and the stamp comes from the file
 * system without libsndfile. A read pushes its blocks into the caller's sink between one begin and
 * one end.
 */
#include "platform/sndfile/sndfile_reader.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform::sndfile {
namespace {

// Lets unique_ptr close the handle on early returns and when the sink throws.
struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// The container, and for Ogg the codec, as a user would name the format.
std::string formatName(int format) {
  // The mask drops the sample encoding and byte order, so 16-bit and float WAV files take the same
  // case.
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
      return "WAV";
    case SF_FORMAT_RF64:
      return "RF64";
    case SF_FORMAT_W64:
      return "Wave64";
    case SF_FORMAT_AIFF:
      return "AIFF";
    case SF_FORMAT_FLAC:
      return "FLAC";
    case SF_FORMAT_CAF:
      return "CAF";
    case SF_FORMAT_AU:
      return "AU";
    case SF_FORMAT_MPEG:
      return "MP3";
    case SF_FORMAT_OGG:
      return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? "Opus" : "Ogg Vorbis";
    default: {
      SF_FORMAT_INFO described{};
      described.format = format & SF_FORMAT_TYPEMASK;
      // Needs no open file, hence the null handle; zero means success.
      if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &described, sizeof described) == 0 &&
          described.name) {
        return described.name;
      }
      return "unknown format";
    }
  }
}

class SndfileReader final : public SoundReader {
 public:
  std::optional<SoundInfo> info(const std::string& path) override {
    SF_INFO header{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &header);
    if (!file) return std::nullopt;
    sf_close(file);
    if (header.channels <= 0 || header.samplerate <= 0) return std::nullopt;
    return SoundInfo{header.samplerate, header.channels, header.frames, formatName(header.format)};
  }

  std::optional<FileStamp> stamp(const std::string& path) override {
    struct stat st {};
    // A directory, FIFO or device yields nullopt too.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // The seconds are widened to 64 bits before the multiplication, which would overflow 32 bits.
    return FileStamp{
        static_cast<std::int64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }

  bool read(const std::string& path, double maxSeconds, SoundSink& sink) override {
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.channels <= 0 || info.samplerate <= 0) return false;
    // The header's length is not believed: frames are read until the file
    // ends or the time is up, a block at a time.
    const sf_count_t limit =
        std::max<sf_count_t>(0, static_cast<sf_count_t>(maxSeconds * info.samplerate));
    const auto channels = static_cast<std::size_t>(info.channels);
    // Rounds down to whole frames: six channels give 10922 frames, or 65532 samples.
    const auto blockFrames =
        static_cast<sf_count_t>(std::max<std::size_t>(1, kMaxBlockSamples / channels));
    // One block buffer a thread, kept from file to file.
    thread_local std::vector<float> block;
    block.resize(static_cast<std::size_t>(blockFrames) * channels);
    sink.begin({info.samplerate, info.channels, static_cast<std::int64_t>(info.frames)});
    sf_count_t done = 0;
    bool ended = false;
    while (done < limit) {
      const sf_count_t want = std::min(blockFrames, limit - done);
      const sf_count_t got = sf_readf_float(file.get(), block.data(), want);
      if (got > 0) sink.take(block.data(), static_cast<std::size_t>(got));
      done += std::max<sf_count_t>(0, got);
      // A file ending exactly on a block boundary below the limit is noticed one turn later, by a
      // read of 0 frames.
      if (got < want) {
        ended = true;
        break;
      }
    }
    // With 96000 frames decoded up to the limit, a header claiming 480000 reports 480000, and one
    // claiming 0 reports 96000.
    sink.end(ended ? done : std::max<sf_count_t>(done, info.frames));
    return true;
  }
};

}  // namespace

std::unique_ptr<SoundReader> makeSndfileReader() {
  return std::make_unique<SndfileReader>();
}

}  // namespace platform::sndfile
