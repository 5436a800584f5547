/*
 * Opens a regular file through its own descriptor, checks its header with libsndfile, and reads it
 * as float or 16-bit frames without passing the known frame count. A refused file gives null with
 * the reason in *error. A FoldingReader borrows the handle and the down-mix, so the SoundFile must
 * outlive it, and it keeps its own position, which holds only while nothing else moves that
 * handle.
 */
#include "platform/sdl/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sdl/riff_info.h"

namespace platform::sdl {

namespace {

constexpr int kMaxChannels = 1024;
constexpr int kMaxRate = 1'000'000;

std::string lowerFirst(std::string s) {
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  while (!s.empty() && (s.back() == '.' || s.back() == '\n')) s.pop_back();
  return s;
}

// The mask keeps the text to four digits, so it fits the buffer: 0x55 gives "0055".
std::string hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xffffu);
  return text;
}

}  // namespace

std::unique_ptr<SoundFile> SoundFile::open(const std::string& path, std::string* error) {
  // From here on the destructor closes whatever is open, so the early returns need no cleanup.
  std::unique_ptr<SoundFile> s(new SoundFile);
  // Opens without blocking, so a FIFO or device named .wav cannot stall the load.
  s->fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (s->fd_ < 0) {
    *error = lowerFirst(std::strerror(errno));
    return nullptr;
  }
  struct stat st {};
  if (::fstat(s->fd_, &st) != 0) {
    *error = lowerFirst(std::strerror(errno));
    return nullptr;
  }
  if (S_ISDIR(st.st_mode))
    *error = "is a directory";
  else if (!S_ISREG(st.st_mode))
    *error = "not a regular file";
  else if (st.st_size == 0)
    *error = "empty file";
  // *error must come in empty: text left from an earlier call would refuse a good file here.
  if (!error->empty()) return nullptr;
  s->size_ = st.st_size;

  const RiffInfo riff = readRiffInfo(s->fd_);
  // SF_FALSE leaves the descriptor to the destructor; sf_close does not close it.
  s->file_.reset(sf_open_fd(s->fd_, SFM_READ, &s->info_, SF_FALSE));
  if (!s->file_) {
    // libsndfile calls a codec it lacks a malformed header; names the codec instead.
    if (riff.isWave && !isDecodableWaveFormat(riff.formatTag))
      *error = "unsupported WAV encoding 0x" + hex4(riff.formatTag);
    else
      *error = "not a sound file (" + lowerFirst(sf_strerror(nullptr)) + ")";
    return nullptr;
  }
  const SF_INFO& info = s->info_;
  if (info.channels < 1 || info.channels > kMaxChannels) {
    *error = "unsupported channel count " + std::to_string(info.channels);
    return nullptr;
  }
  if (info.samplerate < 1 || info.samplerate > kMaxRate) {
    *error = "unsupported sample rate " + std::to_string(info.samplerate);
    return nullptr;
  }
  // Samples beyond full scale clip when converted to 16 bits instead of wrapping round.
  sf_command(s->file_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

  s->frames_ = trueFrameCount(riff, info.frames > 0 ? info.frames : -1);
  if (info.channels > 2)
    s->downMix_ = std::make_unique<DownMix>(s->file_.get(), info.channels, riff.channelMask);
  return s;
}

SoundFile::~SoundFile() {
  // Closes libsndfile's handle while its descriptor is still open; left to member destruction, it
  // would come after the close.
  file_.reset();
  if (fd_ >= 0) ::close(fd_);
}

bool SoundFile::isFloat() const {
  const int encoding = info_.format & SF_FORMAT_SUBMASK;
  return encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
}

// Six channels take 16384 * 6 = 98304 floats in raw_ and 32768 in folded_, which stays empty
// without a down-mix.
FoldingReader::FoldingReader(const SoundFile& file, SNDFILE* handle)
    : f_(handle),
      downMix_(file.downMix()),
      channels_(file.channels()),
      outChannels_(file.outChannels()),
      limit_(file.frames()),
      raw_(kChunkFrames * static_cast<std::size_t>(channels_)),
      folded_(downMix_ ? kChunkFrames * static_cast<std::size_t>(outChannels_) : 0) {}

std::size_t FoldingReader::within(std::size_t most) const {
  if (limit_ < 0) return most;
  // With limit 100000 and position 98304, a request for 16384 gives 1696; a position past the
  // limit gives 0.
  return static_cast<std::size_t>(
      std::clamp<long long>(limit_ - position_, 0, static_cast<long long>(most)));
}

std::size_t FoldingReader::next(std::size_t most) {
  most = within(std::min(most, kChunkFrames));
  if (most == 0) return 0;
  const sf_count_t n = sf_readf_float(f_, raw_.data(), static_cast<sf_count_t>(most));
  const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
  position_ += static_cast<long long>(got);
  if (downMix_) downMix_->apply(raw_.data(), folded_.data(), got);
  return got;
}

std::size_t FoldingReader::nextShorts(std::int16_t* to, std::size_t most) {
  // A down-mix folds floats; 16-bit frames are the file's own channels.
  assert(!downMix_ && channels_ <= 2);
  // Not cut to kChunkFrames, since the frames go straight into the caller's buffer.
  most = within(most);
  if (most == 0) return 0;
  const sf_count_t n = sf_readf_short(f_, to, static_cast<sf_count_t>(most));
  const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
  position_ += static_cast<long long>(got);
  return got;
}

bool FoldingReader::seek(long long frame) {
  // A failed seek leaves position_ as it was.
  if (sf_seek(f_, static_cast<sf_count_t>(frame), SEEK_SET) < 0) return false;
  position_ = frame;
  return true;
}

}  // namespace platform::sdl
