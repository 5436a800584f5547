// Feeds each input to the WAV loader as a whole file, at one of the device
// rates that the last byte picks.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/sdl/wav_loader.h"

namespace {

using fuzz::fail;

constexpr int kRates[] = {22050, 44100, 48000};
constexpr std::size_t kMaxSeconds = 3600;

// Keeps one in-memory file for the whole run; the loader reopens it by its /proc path.
struct MemoryFile {
  int fd = ::memfd_create("fuzz-wav", MFD_CLOEXEC);
  std::string path = "/proc/self/fd/" + std::to_string(fd);
};

void writeWhole(int fd, const std::uint8_t* data, std::size_t size) {
  if (::ftruncate(fd, 0) != 0) fail("cannot truncate the memory file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) fail("cannot write the memory file");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile file;
  if (file.fd < 0) fail("memfd_create failed");
  writeWhole(file.fd, data, size);
  const int rate = size ? kRates[data[size - 1] % 3] : kRates[2];

  const auto r = platform::sdl::loadWav(file.path, rate);
  const auto& pcm = r.pcm;
  if (!r.ok()) {
    if (pcm.samples || pcm.frames || pcm.channels) fail("a failed load carries samples");
    return 0;
  }
  if (pcm.channels != 1 && pcm.channels != 2) fail("channel count is not 1 or 2");
  if (!pcm.samples || pcm.frames == 0) fail("a successful load has no samples");
  if (pcm.frames > static_cast<std::size_t>(rate) * kMaxSeconds) fail("sound longer than the cap");
  // Touches both ends of the buffer so that the sanitizer checks its extent.
  const std::size_t last = pcm.frames * static_cast<std::size_t>(pcm.channels) - 1;
  volatile std::int16_t edge = pcm.samples[0];
  edge = pcm.samples[last];
  (void)edge;
  return 0;
}
