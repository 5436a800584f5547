#include "platform/sdl/wav_loader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::sdl {

namespace {

constexpr int kMaxChannels = 1024;
constexpr int kMaxRate = 1'000'000;
constexpr std::size_t kChunkFrames = 16384;
constexpr std::size_t kPrimeFrames = 4096;  // of the file's far end, fed to the resampler around it
constexpr std::size_t kMaxSeconds = 3600;
// Resampling runs in pieces of at least kMinPieceFrames on up to this many threads.
constexpr std::size_t kMaxThreads = 4;
constexpr std::size_t kMinPieceFrames = kChunkFrames;

LoadResult failure(std::string why) {
  LoadResult r;
  r.error = std::move(why);
  return r;
}

std::string lowerFirst(std::string s) {
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  while (!s.empty() && (s.back() == '.' || s.back() == '\n')) s.pop_back();
  return s;
}

// Closes a file descriptor on scope exit.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

struct SndCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

struct SoxrCloser {
  void operator()(soxr* s) const { soxr_delete(s); }
};

// A growable sample buffer that skips zero-filling, since every sample is written once.
using Resampler = std::unique_ptr<soxr, SoxrCloser>;

// Makes the resampler every path uses: float frames in, 16-bit frames out, high
// quality, no dither. Null with *error set when soxr refuses.
Resampler makeResampler(int inRate, int outRate, std::size_t channels, std::string* error) {
  soxr_io_spec_t format = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
  format.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t err = nullptr;
  Resampler resampler(soxr_create(inRate, outRate, channels, &err, &format, &quality, nullptr));
  if (err || !resampler) {
    *error = std::string("cannot resample: ") + (err ? err : "unknown error");
    resampler.reset();
  }
  return resampler;
}

class SampleBuffer {
 public:
  SampleBuffer(int channels, std::size_t initialFrames, std::size_t maxFrames)
      : channels_(static_cast<std::size_t>(channels)), maxFrames_(maxFrames) {
    reserve(std::min(std::max<std::size_t>(initialFrames, 1), maxFrames_));
  }

  // Returns the free room after the used frames, grown to at least want
  // frames when smaller; null past the limit.
  std::int16_t* room(std::size_t want, std::size_t* available) {
    if (used_ + want > capacity_) {
      if (capacity_ >= maxFrames_) return nullptr;
      reserve(std::min(std::max(used_ + want, capacity_ + capacity_ / 2), maxFrames_));
    }
    *available = capacity_ - used_;
    return data_.get() + used_ * channels_;
  }
  void commit(std::size_t frames) { used_ += frames; }
  // Keeps frames from first on, at most count of them.
  void keep(std::size_t first, std::size_t count) {
    first = std::min(first, used_);
    count = std::min(count, used_ - first);
    std::memmove(data_.get(), data_.get() + first * channels_,
                 count * channels_ * sizeof(std::int16_t));
    used_ = count;
  }
  std::size_t used() const { return used_; }

  Pcm finish() {
    Pcm p;
    p.samples = std::move(data_);
    p.frames = used_;
    p.channels = static_cast<int>(channels_);
    return p;
  }

 private:
  void reserve(std::size_t frames) {
    auto bigger = std::unique_ptr<std::int16_t[]>(new std::int16_t[frames * channels_]);
    if (used_) std::memcpy(bigger.get(), data_.get(), used_ * channels_ * sizeof(std::int16_t));
    data_ = std::move(bigger);
    capacity_ = frames;
  }

  std::size_t channels_;
  std::size_t maxFrames_;
  std::unique_ptr<std::int16_t[]> data_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

// Folds interleaved frames of any channel count to outChannels (1 or 2): even
// channels average into the left, odd ones into the right.
void fold(const float* in, int channels, float* out, int outChannels, std::size_t frames) {
  const auto c = static_cast<std::size_t>(channels);
  if (channels == outChannels) {
    std::copy(in, in + frames * c, out);
    return;
  }
  const float leftShare = 1.0f / static_cast<float>((channels + 1) / 2);
  const float rightShare = 1.0f / static_cast<float>(channels / 2);
  for (std::size_t i = 0; i < frames; ++i) {
    float l = 0, r = 0;
    for (std::size_t k = 0; k < c; k += 2) l += in[i * c + k];
    for (std::size_t k = 1; k < c; k += 2) r += in[i * c + k];
    out[2 * i] = l * leftShare;
    out[2 * i + 1] = r * rightShare;
  }
}

std::int16_t toInt16(float v) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

// Reads 16-bit samples straight into the final buffer: the file is already at the device rate.
bool readDirect(SNDFILE* f, SampleBuffer& out) {
  for (;;) {
    std::size_t available = 0;
    std::int16_t* dst = out.room(1, &available);
    if (!dst) return false;
    const sf_count_t n = sf_readf_short(f, dst, static_cast<sf_count_t>(available));
    if (n <= 0) return true;
    out.commit(static_cast<std::size_t>(n));
  }
}

// Reads a file in chunks of float frames folded to the output channels.
class FoldingReader {
 public:
  FoldingReader(SNDFILE* f, int channels, int outChannels)
      : f_(f),
        channels_(channels),
        outChannels_(outChannels),
        raw_(kChunkFrames * static_cast<std::size_t>(channels)),
        folded_(kChunkFrames * static_cast<std::size_t>(outChannels)) {}

  // Returns the number of frames read into frames(); 0 at the end.
  std::size_t next(std::size_t most = kChunkFrames) {
    const sf_count_t n = sf_readf_float(f_, raw_.data(), static_cast<sf_count_t>(most));
    const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
    fold(raw_.data(), channels_, folded_.data(), outChannels_, got);
    return got;
  }
  const float* frames() const { return folded_.data(); }

 private:
  SNDFILE* f_;
  int channels_, outChannels_;
  std::vector<float> raw_, folded_;
};

// Decodes to float and folds the channels, at the file's own rate.
bool readConverted(SNDFILE* f, int channels, int outChannels, SampleBuffer& out) {
  FoldingReader reader(f, channels, outChannels);
  const auto oc = static_cast<std::size_t>(outChannels);
  while (const std::size_t frames = reader.next()) {
    std::size_t available = 0;
    std::int16_t* dst = out.room(frames, &available);
    if (!dst) return false;
    for (std::size_t i = 0; i < frames * oc; ++i) dst[i] = toInt16(reader.frames()[i]);
    out.commit(frames);
  }
  return true;
}

// Returns the file's last frames (at most kPrimeFrames), folded, and rewinds;
// empty when the file cannot seek there.
std::vector<float> readTail(SNDFILE* f, const SF_INFO& info, int outChannels, bool* rewound) {
  *rewound = true;
  if (!info.seekable || info.frames <= 0) return {};
  const std::size_t n = static_cast<std::size_t>(std::min<sf_count_t>(kPrimeFrames, info.frames));
  std::vector<float> tail;
  if (sf_seek(f, -static_cast<sf_count_t>(n), SEEK_END) >= 0) {
    FoldingReader reader(f, info.channels, outChannels);
    if (reader.next(n) == n)
      tail.assign(reader.frames(), reader.frames() + n * static_cast<std::size_t>(outChannels));
  }
  *rewound = sf_seek(f, 0, SEEK_SET) == 0;
  return tail;
}

// Decodes, folds and resamples to outRate. Resamples the sound as a loop: the
// filter sees the file's end before its start and its start after its end, so
// a looping voice has no click at the seam.
bool readResampled(SNDFILE* f, const SF_INFO& info, int outChannels, int outRate, SampleBuffer& out,
                   std::string* error) {
  const auto oc = static_cast<std::size_t>(outChannels);
  bool rewound = true;
  const std::vector<float> tail = readTail(f, info, outChannels, &rewound);
  if (!rewound) {
    *error = "cannot seek in the file";
    return false;
  }

  const Resampler resampler = makeResampler(info.samplerate, outRate, oc, error);
  if (!resampler) return false;

  // Feeds frames (null: the flush) until soxr has taken them all and given all it can.
  auto feed = [&](const float* in, std::size_t frames) {
    for (;;) {
      std::size_t available = 0;
      std::int16_t* dst = out.room(1, &available);
      if (!dst) return false;
      // Asks for a chunk at a time: soxr queues all it is asked for, and a tiny file at a
      // tiny rate would otherwise grow that queue to the whole sound.
      const std::size_t want = std::min(available, kChunkFrames);
      std::size_t taken = 0, made = 0;
      if (const soxr_error_t e =
              soxr_process(resampler.get(), in, frames, &taken, dst, want, &made)) {
        *error = std::string("cannot resample: ") + e;
        return false;
      }
      out.commit(made);
      if (!in) {
        if (made == 0) return true;
        continue;
      }
      in += taken * oc;
      frames -= taken;
      if (frames == 0 && made < want) return true;
    }
  };

  const std::size_t prime = tail.size() / oc;
  if (prime && !feed(tail.data(), prime)) return false;
  FoldingReader reader(f, info.channels, outChannels);
  std::vector<float> head;
  head.reserve(tail.size());
  std::size_t total = 0;
  while (const std::size_t frames = reader.next()) {
    const std::size_t keep = std::min(frames, prime - std::min(prime, head.size() / oc));
    head.insert(head.end(), reader.frames(), reader.frames() + keep * oc);
    if (!feed(reader.frames(), frames)) return false;
    total += frames;
  }
  if (!head.empty() && !feed(head.data(), head.size() / oc)) return false;
  if (!feed(nullptr, 0)) return false;

  // Keeps the output of the file itself, without the priming on either side.
  const double ratio = static_cast<double>(outRate) / info.samplerate;
  out.keep(static_cast<std::size_t>(std::llround(static_cast<double>(prime) * ratio)),
           static_cast<std::size_t>(std::llround(static_cast<double>(total) * ratio)));
  return true;
}

// A file read through pread, so that each thread's handle keeps its own position.
struct SharedFile {
  int fd;
  sf_count_t size;
  sf_count_t offset = 0;

  static sf_count_t length(void* self) { return static_cast<SharedFile*>(self)->size; }
  static sf_count_t seek(sf_count_t offset, int whence, void* self) {
    auto* f = static_cast<SharedFile*>(self);
    const sf_count_t base = whence == SEEK_CUR ? f->offset : whence == SEEK_END ? f->size : 0;
    if (base + offset < 0) return -1;
    return f->offset = base + offset;
  }
  static sf_count_t read(void* ptr, sf_count_t count, void* self) {
    auto* f = static_cast<SharedFile*>(self);
    const ssize_t n = ::pread(f->fd, ptr, static_cast<std::size_t>(count), f->offset);
    if (n <= 0) return 0;
    f->offset += n;
    return n;
  }
  static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t tell(void* self) { return static_cast<SharedFile*>(self)->offset; }
};

// Decodes and resamples frames [first, last) of a looping sound into out, on
// a handle of its own, primed on each side by prime frames of the loop around
// them. Every bound is a whole number of the rates' common period, so the
// pieces line up with the output of one pass over the whole sound.
bool resamplePiece(SharedFile file, const SF_INFO& info, int outChannels, int outRate,
                   std::size_t first, std::size_t last, std::size_t prime, std::int16_t* out,
                   std::size_t outFrames) {
  SF_VIRTUAL_IO io{SharedFile::length, SharedFile::seek, SharedFile::read, SharedFile::write,
                   SharedFile::tell};
  SF_INFO mine{};
  std::unique_ptr<SNDFILE, SndCloser> f(sf_open_virtual(&io, SFM_READ, &mine, &file));
  if (!f || mine.frames != info.frames || mine.channels != info.channels) return false;
  sf_command(f.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

  const auto oc = static_cast<std::size_t>(outChannels);
  std::string unused;  // a failed piece falls back to the single pass, which reports
  const Resampler resampler = makeResampler(info.samplerate, outRate, oc, &unused);
  if (!resampler) return false;

  const auto total = static_cast<std::size_t>(info.frames);
  const std::size_t skip =
      prime * static_cast<std::size_t>(outRate) / static_cast<std::size_t>(info.samplerate);
  std::vector<std::int16_t> made(kChunkFrames * oc);
  std::size_t position = 0, kept = 0;
  // Feeds frames (null: the flush) and keeps the output past the priming; false on an error.
  const auto feed = [&](const float* in, std::size_t frames) {
    do {
      std::size_t taken = 0, got = 0;
      if (soxr_process(resampler.get(), in, frames, &taken, made.data(), kChunkFrames, &got))
        return false;
      if (!in && !got) return false;
      const std::size_t from = std::clamp(skip, position, position + got) - position;
      const std::size_t count = std::min(got - from, outFrames - kept);
      std::copy_n(made.data() + from * oc, count * oc, out + kept * oc);
      kept += count;
      position += got;
      if (in) in += taken * oc;
      frames -= taken;
    } while ((frames > 0 || !in) && kept < outFrames);
    return true;
  };

  // Walks the loop in runs that do not cross its end.
  FoldingReader reader(f.get(), info.channels, outChannels);
  std::size_t at = first + total - prime, cursor = total;
  const std::size_t end = last + total + prime;
  while (at < end && kept < outFrames) {
    const std::size_t start = at % total;
    if (start != cursor && sf_seek(f.get(), static_cast<sf_count_t>(start), SEEK_SET) < 0)
      return false;
    const std::size_t run = std::min({total - start, end - at, kChunkFrames});
    if (reader.next(run) != run || !feed(reader.frames(), run)) return false;
    at += run;
    cursor = start + run;
  }
  return kept == outFrames || feed(nullptr, 0);
}

// Decodes and resamples a sound in pieces on several threads, each primed as
// in readResampled; the window thread waits far less long. Returns false, with
// out still empty, when the file does not suit or a piece fails.
bool readResampledInParallel(SharedFile file, const SF_INFO& info, int outChannels, int outRate,
                             std::size_t maxFrames, SampleBuffer& out) {
  const auto common = static_cast<std::size_t>(std::gcd(info.samplerate, outRate));
  const std::size_t inStep = static_cast<std::size_t>(info.samplerate) / common;
  const std::size_t outStep = static_cast<std::size_t>(outRate) / common;
  const std::size_t threads =
      std::min<std::size_t>(kMaxThreads, std::thread::hardware_concurrency());
  const auto total = static_cast<std::size_t>(std::max<sf_count_t>(info.frames, 0));
  if (!info.seekable || total < 2 * kMinPieceFrames || inStep > kPrimeFrames || threads < 2)
    return false;

  const std::size_t outTotal = static_cast<std::size_t>(
      std::llround(static_cast<double>(total) * outRate / info.samplerate));
  if (outTotal > maxFrames) return false;
  std::size_t available = 0;
  std::int16_t* dst = out.room(outTotal, &available);
  if (!dst || available < outTotal) return false;

  const std::size_t prime = kPrimeFrames / inStep * inStep;
  const std::size_t pieces = std::min(threads, total / kMinPieceFrames);
  const std::size_t length = total / pieces / inStep * inStep;
  const auto oc = static_cast<std::size_t>(outChannels);
  std::vector<char> ok(pieces, 0);
  const auto piece = [&](std::size_t k) {
    const std::size_t first = k * length, last = k + 1 == pieces ? total : first + length;
    const std::size_t outFirst = first / inStep * outStep;
    const std::size_t outLast = k + 1 == pieces ? outTotal : last / inStep * outStep;
    try {
      ok[k] = resamplePiece(file, info, outChannels, outRate, first, last, prime,
                            dst + outFirst * oc, outLast - outFirst);
    } catch (const std::bad_alloc&) {
      ok[k] = 0;
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t k = 1; k < pieces; ++k) {
    // Runs the piece here when no thread can be had.
    try {
      workers.emplace_back(piece, k);
    } catch (const std::system_error&) {
      piece(k);
    }
  }
  piece(0);
  for (auto& w : workers) w.join();
  if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return false;
  out.commit(outTotal);
  return true;
}

LoadResult decode(const std::string& path, int outputRate) {
  // Opens without blocking, so a FIFO or device named .wav cannot stall the load.
  Fd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (fd.fd < 0) return failure(lowerFirst(std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) return failure(lowerFirst(std::strerror(errno)));
  if (S_ISDIR(st.st_mode)) return failure("is a directory");
  if (!S_ISREG(st.st_mode)) return failure("not a regular file");
  if (st.st_size == 0) return failure("empty file");

  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndCloser> file(sf_open_fd(fd.fd, SFM_READ, &info, SF_FALSE));
  if (!file) return failure("not a sound file (" + lowerFirst(sf_strerror(nullptr)) + ")");
  if (info.channels < 1 || info.channels > kMaxChannels)
    return failure("unsupported channel count " + std::to_string(info.channels));
  if (info.samplerate < 1 || info.samplerate > kMaxRate)
    return failure("unsupported sample rate " + std::to_string(info.samplerate));
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

  // Trusts the claimed length only as far as the file's size allows.
  const auto bytes = static_cast<std::size_t>(st.st_size);
  const std::size_t plausible = bytes * 8 / static_cast<std::size_t>(info.channels) + 1;
  const std::size_t claimed =
      info.frames > 0 ? std::min(static_cast<std::size_t>(info.frames), plausible) : kChunkFrames;
  const double ratio = static_cast<double>(outputRate) / info.samplerate;
  const std::size_t expected =
      static_cast<std::size_t>(2 * kPrimeFrames * ratio) +
      static_cast<std::size_t>(std::ceil(static_cast<double>(claimed) * ratio)) + 64;
  const std::size_t maxFrames = static_cast<std::size_t>(outputRate) * kMaxSeconds;

  const int outChannels = std::min(info.channels, 2);
  SampleBuffer out(outChannels, expected, maxFrames);
  std::string error;
  // Float files go through the float path: libsndfile does not scale floats read as shorts.
  const int encoding = info.format & SF_FORMAT_SUBMASK;
  const bool isFloat = encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
  bool done;
  if (info.samplerate != outputRate)
    // Splits only a sound whose claimed length the file's size allows.
    done = (claimed == static_cast<std::size_t>(std::max<sf_count_t>(info.frames, 0)) &&
            readResampledInParallel({fd.fd, st.st_size}, info, outChannels, outputRate, maxFrames,
                                    out)) ||
           readResampled(file.get(), info, outChannels, outputRate, out, &error);
  else if (info.channels <= 2 && !isFloat)
    done = readDirect(file.get(), out);
  else
    done = readConverted(file.get(), info.channels, outChannels, out);
  if (!done) return failure(error.empty() ? "sound too long" : error);
  if (out.used() == 0) return failure("no audio data");
  LoadResult r;
  r.pcm = out.finish();
  return r;
}

}  // namespace

LoadResult loadWav(const std::string& path, int outputRate) {
  // Turns a failed allocation for a very long sound into a load error.
  try {
    return decode(path, outputRate);
  } catch (const std::bad_alloc&) {
    return failure("not enough memory");
  }
}

}  // namespace platform::sdl
