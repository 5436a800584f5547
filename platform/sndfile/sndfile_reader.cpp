#include "platform/sndfile/sndfile_reader.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace platform::sndfile {
namespace {

// The container, and for Ogg the codec, as a user would name the format.
std::string formatName(int format) {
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
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{
        static_cast<std::int64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }

  std::optional<DecodedSound> read(const std::string& path, double maxSeconds) override {
    DecodedSound sound;
    if (!readInto(path, maxSeconds, sound)) return std::nullopt;
    return sound;
  }

  bool readInto(const std::string& path, double maxSeconds, DecodedSound& sound) override {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    sound.sampleRate = info.samplerate;
    sound.channels = info.channels;
    sound.totalFrames = info.frames;
    if (info.channels <= 0 || info.samplerate <= 0) {
      sf_close(file);
      return false;
    }
    // The header's count can be wrong for a damaged file: read until the end.
    const sf_count_t want = std::max<sf_count_t>(
        0,
        std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(maxSeconds * info.samplerate)));
    // Within the buffer's capacity: no new memory for a file no longer than the last.
    sound.samples.resize(static_cast<std::size_t>(want) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = want > 0 ? sf_readf_float(file, sound.samples.data(), want) : 0;
    sound.samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
    sf_close(file);
    return true;
  }
};

}  // namespace

std::unique_ptr<SoundReader> makeSndfileReader() {
  return std::make_unique<SndfileReader>();
}

}  // namespace platform::sndfile
