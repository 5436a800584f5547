#include "platform/sdl/riff_info.h"

#include <unistd.h>

#include <array>
#include <cstring>

namespace platform::sdl {

namespace {

constexpr std::uint16_t kPcm = 0x0001;
constexpr std::uint16_t kFloat = 0x0003;
constexpr std::uint16_t kExtensible = 0xFFFE;
// Enough chunks for any real file's header; a hostile file cannot make the walk long.
constexpr int kMaxChunks = 64;
// The most frames a last block can pad when the header does not tell the block's size.
constexpr long long kUnknownBlockFrames = 8192;

std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t{le16(p)} | std::uint32_t{le16(p + 2)} << 16;
}

bool readAt(int fd, void* buffer, std::size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

}  // namespace

RiffInfo readRiffInfo(int fd) {
  RiffInfo info;
  unsigned char header[12];
  if (!readAt(fd, header, sizeof header, 0) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0)
    return info;
  off_t at = 12;
  for (int n = 0; n < kMaxChunks; ++n) {
    unsigned char chunk[8];
    if (!readAt(fd, chunk, sizeof chunk, at)) break;
    const std::uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      std::array<unsigned char, 40> fmt{};
      const std::size_t want = size < fmt.size() ? size : fmt.size();
      if (!readAt(fd, fmt.data(), want, at + 8)) break;
      info.isWave = true;
      info.formatTag = le16(fmt.data());
      if (want >= 20) info.samplesPerBlock = le16(fmt.data() + 18);
      // The extensible header: cbSize, valid bits, mask, then the sub-format GUID.
      if (info.formatTag == kExtensible && want >= 40) {
        info.channelMask = le32(fmt.data() + 20);
        info.formatTag = le16(fmt.data() + 24);
      }
    } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) {
      unsigned char count[4];
      if (!readAt(fd, count, sizeof count, at + 8)) break;
      info.factFrames = le32(count);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      break;  // the header chunks come before the data
    }
    at += 8 + static_cast<off_t>(size) + (size & 1);
  }
  return info;
}

long long trueFrameCount(const RiffInfo& riff, long long decodedFrames) {
  if (!riff.isWave || riff.formatTag == kPcm || riff.formatTag == kFloat || !riff.factFrames ||
      decodedFrames <= 0)
    return decodedFrames;
  const long long fact = *riff.factFrames;
  const long long block = riff.samplesPerBlock ? riff.samplesPerBlock : kUnknownBlockFrames;
  return fact > 0 && fact <= decodedFrames && fact >= decodedFrames - block ? fact : decodedFrames;
}

bool isDecodableWaveFormat(std::uint16_t formatTag) {
  switch (formatTag) {
    case 0x0001:  // PCM
    case 0x0002:  // MS ADPCM
    case 0x0003:  // IEEE float
    case 0x0006:  // A-law
    case 0x0007:  // µ-law
    case 0x0011:  // IMA ADPCM
    case 0x0031:  // GSM 6.10
    case 0x0040:  // G.721 ADPCM
    case 0x0050:  // MPEG
    case 0x0055:  // MPEG layer III
      return true;
    default:
      return false;
  }
}

}  // namespace platform::sdl
