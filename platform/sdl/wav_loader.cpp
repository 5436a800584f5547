#include "platform/sdl/wav_loader.h"

#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sdl/resampler.h"
#include "platform/sdl/sound_file.h"

namespace platform::sdl {

namespace {

constexpr std::size_t kChunkFrames = 16384;
// Bounds the memory of a whole decoding: only a sound of unknown length comes near it,
// since a long sound of known length is streamed.
constexpr std::size_t kMaxSeconds = 3600;
// Resampling runs in pieces of at least kMinPieceFrames on up to this many threads.
constexpr std::size_t kMaxThreads = 4;
constexpr std::size_t kMinPieceFrames = kChunkFrames;

LoadResult failure(std::string why) {
  LoadResult r;
  r.error = std::move(why);
  return r;
}

// A growable sample buffer that skips zero-filling, since every sample is written once.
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

// Reads 16-bit samples straight into the final buffer: the file is already at the
// device rate. Stops at the frames the file truly holds.
bool readDirect(const SoundFile& file, SampleBuffer& out) {
  long long left = file.frames() >= 0 ? file.frames() : -1;
  while (left != 0) {
    std::size_t available = 0;
    std::int16_t* dst = out.room(1, &available);
    if (!dst) return false;
    if (left > 0)
      available =
          static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(available)));
    const sf_count_t n = sf_readf_short(file.handle(), dst, static_cast<sf_count_t>(available));
    if (n <= 0) return true;
    out.commit(static_cast<std::size_t>(n));
    if (left > 0) left -= n;
  }
  return true;
}

// Decodes to float and folds the channels, at the file's own rate.
bool readConverted(const SoundFile& file, SampleBuffer& out) {
  FoldingReader reader(file);
  const auto oc = static_cast<std::size_t>(file.outChannels());
  while (const std::size_t frames = reader.next()) {
    std::size_t available = 0;
    std::int16_t* dst = out.room(frames, &available);
    if (!dst) return false;
    for (std::size_t i = 0; i < frames * oc; ++i) dst[i] = toInt16(reader.frames()[i]);
    out.commit(frames);
  }
  return true;
}

// Returns the file's last frames (the priming for outRate), folded, and rewinds;
// empty when the file cannot seek there.
std::vector<float> readTail(const SoundFile& file, int outRate, bool* rewound) {
  *rewound = true;
  const long long total = file.frames();
  if (!file.info().seekable || total <= 0) return {};
  const std::size_t n = primeFrames(file.rate(), outRate, static_cast<std::size_t>(total));
  std::vector<float> tail;
  FoldingReader reader(file);
  if (reader.seek(total - static_cast<long long>(n)) && reader.next(n) == n)
    tail.assign(reader.frames(),
                reader.frames() + n * static_cast<std::size_t>(file.outChannels()));
  *rewound = sf_seek(file.handle(), 0, SEEK_SET) == 0;
  return tail;
}

// Decodes, folds and resamples to outRate. Resamples the sound as a loop: the
// filter sees the file's end before its start and its start after its end, so
// a looping voice has no click at the seam.
bool readResampled(const SoundFile& file, int outRate, SampleBuffer& out, std::string* error) {
  const auto oc = static_cast<std::size_t>(file.outChannels());
  bool rewound = true;
  const std::vector<float> tail = readTail(file, outRate, &rewound);
  if (!rewound) {
    *error = "cannot seek in the file";
    return false;
  }

  const Resampler resampler = makeResampler(file.rate(), outRate, oc, error);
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
  FoldingReader reader(file);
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
  const double ratio = static_cast<double>(outRate) / file.rate();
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
bool resamplePiece(SharedFile shared, const SoundFile& file, int outRate, std::size_t first,
                   std::size_t last, std::size_t prime, std::int16_t* out, std::size_t outFrames) {
  SF_VIRTUAL_IO io{SharedFile::length, SharedFile::seek, SharedFile::read, SharedFile::write,
                   SharedFile::tell};
  const SF_INFO& info = file.info();
  SF_INFO mine{};
  SndHandle f(sf_open_virtual(&io, SFM_READ, &mine, &shared));
  if (!f || mine.frames != info.frames || mine.channels != info.channels) return false;
  sf_command(f.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

  const auto oc = static_cast<std::size_t>(file.outChannels());
  std::string unused;  // a failed piece falls back to the single pass, which reports
  const Resampler resampler = makeResampler(info.samplerate, outRate, oc, &unused);
  if (!resampler) return false;

  const auto total = static_cast<std::size_t>(file.frames());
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
  FoldingReader reader(file, f.get());
  std::size_t at = first + total - prime, cursor = total;
  const std::size_t end = last + total + prime;
  while (at < end && kept < outFrames) {
    const std::size_t start = at % total;
    if (start != cursor && !reader.seek(static_cast<long long>(start))) return false;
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
bool readResampledInParallel(const SoundFile& file, int outRate, std::size_t maxFrames,
                             SampleBuffer& out) {
  const SF_INFO& info = file.info();
  const auto common = static_cast<std::size_t>(std::gcd(info.samplerate, outRate));
  const std::size_t inStep = static_cast<std::size_t>(info.samplerate) / common;
  const std::size_t outStep = static_cast<std::size_t>(outRate) / common;
  const std::size_t threads =
      std::min<std::size_t>(kMaxThreads, std::thread::hardware_concurrency());
  const auto total = static_cast<std::size_t>(std::max<long long>(file.frames(), 0));
  if (!info.seekable || total < 2 * kMinPieceFrames || inStep > kPrimeFrames || threads < 2)
    return false;

  const std::size_t outTotal = static_cast<std::size_t>(
      std::llround(static_cast<double>(total) * outRate / info.samplerate));
  if (outTotal > maxFrames) return false;
  std::size_t available = 0;
  std::int16_t* dst = out.room(outTotal, &available);
  if (!dst || available < outTotal) return false;

  const std::size_t prime = primeFrames(info.samplerate, outRate, total);
  const std::size_t pieces = std::min(threads, total / kMinPieceFrames);
  const std::size_t length = total / pieces / inStep * inStep;
  const auto oc = static_cast<std::size_t>(file.outChannels());
  std::vector<char> ok(pieces, 0);
  const auto piece = [&](std::size_t k) {
    const std::size_t first = k * length, last = k + 1 == pieces ? total : first + length;
    const std::size_t outFirst = first / inStep * outStep;
    const std::size_t outLast = k + 1 == pieces ? outTotal : last / inStep * outStep;
    try {
      ok[k] = resamplePiece({file.fd(), file.fileSize()}, file, outRate, first, last, prime,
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

LoadResult decode(std::unique_ptr<SoundFile> file, int outputRate) {
  std::string error;
  const SF_INFO& info = file->info();

  // Trusts the claimed length only as far as the file's size allows.
  const auto bytes = static_cast<std::size_t>(file->fileSize());
  const std::size_t plausible = bytes * 8 / static_cast<std::size_t>(info.channels) + 1;
  const std::size_t claimed = file->frames() > 0
                                  ? std::min(static_cast<std::size_t>(file->frames()), plausible)
                                  : kChunkFrames;
  const double ratio = static_cast<double>(outputRate) / info.samplerate;
  const std::size_t expected =
      static_cast<std::size_t>(2 * kPrimeFrames * ratio) +
      static_cast<std::size_t>(std::ceil(static_cast<double>(claimed) * ratio)) + 64;
  const std::size_t maxFrames = static_cast<std::size_t>(outputRate) * kMaxSeconds;

  SampleBuffer out(file->outChannels(), expected, maxFrames);
  bool done;
  if (info.samplerate != outputRate)
    // Splits only a sound whose claimed length the file's size allows.
    done = (claimed == static_cast<std::size_t>(std::max<long long>(file->frames(), 0)) &&
            readResampledInParallel(*file, outputRate, maxFrames, out)) ||
           readResampled(*file, outputRate, out, &error);
  // Float files go through the float path: libsndfile does not scale floats read as shorts.
  else if (info.channels <= 2 && !file->isFloat())
    done = readDirect(*file, out);
  else
    done = readConverted(*file, out);
  if (!done) return failure(error.empty() ? "sound too long" : error);
  if (out.used() == 0) return failure("no audio data");
  LoadResult r;
  r.pcm = out.finish();
  return r;
}

// Turns a failed allocation for a very long sound into a load error.
template <typename Load>
LoadResult guarded(Load load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    return failure("not enough memory");
  }
}

bool isLong(const SoundFile& file) {
  return file.info().seekable &&
         file.frames() > static_cast<long long>(file.rate()) * kStreamSeconds;
}

}  // namespace

LoadResult loadWav(const std::string& path, int outputRate) {
  return guarded([&] {
    std::string error;
    std::unique_ptr<SoundFile> file = SoundFile::open(path, &error);
    return file ? decode(std::move(file), outputRate) : failure(error);
  });
}

LoadResult loadSound(const std::string& path, int outputRate) {
  return guarded([&] {
    std::string error;
    std::unique_ptr<SoundFile> file = SoundFile::open(path, &error);
    if (!file) return failure(error);
    if (!isLong(*file)) return decode(std::move(file), outputRate);
    LoadResult r;
    r.stream = SoundStream::start(std::move(file), outputRate, &r.error);
    return r;
  });
}

}  // namespace platform::sdl
