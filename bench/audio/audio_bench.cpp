// Load and mix costs of the audio layer: a minute-long WAV loaded into a
// voice next to reading its bytes, one 512-frame buffer of 17 voices, and a
// streamed voice decoding a minute-long file to the device rate.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/stderr_log.h"
#include "platform/sdl/loop_decoder.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/sound_bank.h"
#include "platform/sdl/sound_file.h"

namespace {

constexpr int kDeviceRate = 48000;
constexpr int kSeconds = 60;
// Takes the banks' load failures, which a benchmark never expects.
const std::unique_ptr<platform::Logger> stderrLog =
    platform::posix::makeStderrLogger("audio_bench");

// Writes a minute of stereo 16-bit noise-like tone at rate once per run; returns its path.
std::string minuteFile(int rate) {
  static const std::filesystem::path dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tf-audio-bench-XXXXXX").string();
    std::filesystem::path p = ::mkdtemp(pattern.data());
    std::atexit([] { std::filesystem::remove_all(dir); });
    return p;
  }();
  const std::string path = (dir / ("minute-" + std::to_string(rate) + ".wav")).string();
  if (std::filesystem::exists(path)) return path;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> buf(static_cast<std::size_t>(rate) * 2);
  unsigned seed = 1;
  for (int s = 0; s < kSeconds; ++s) {
    for (std::size_t i = 0; i < buf.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      buf[i] = static_cast<short>(static_cast<int>(seed >> 20) - 2048 +
                                  static_cast<int>(8000 * std::sin(static_cast<double>(i) * 0.05)));
    }
    sf_writef_short(f, buf.data(), rate);
  }
  sf_close(f);
  return path;
}

// Returns the CPU time this thread has used, in seconds.
double threadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Returns the resident memory of this process in MB.
double residentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024 / 1e6;
  return 0;
}

// Loads four minute-long 44.1 kHz files into four voices; reports the resident
// memory they add next to their decoded size at the file's rate. Registered
// first: memory freed by the other benchmarks would hide the growth.
void fourVoicesResident(benchmark::State& state) {
  const std::string path = minuteFile(44100);
  auto bank = std::make_shared<platform::sdl::SoundBank>(kDeviceRate, *stderrLog);
  double grown = 0;
  for (auto _ : state) {
    const double before = residentMb();
    std::vector<std::unique_ptr<platform::Sound>> voices;
    for (int v = 0; v < 4; ++v) voices.push_back(bank->load(path));
    grown = residentMb() - before;
  }
  state.counters["resident_growth_mb"] = grown;
  state.counters["decoded_mb"] = 4.0 * 44100 * kSeconds * 4 / 1e6;
}
BENCHMARK(fourVoicesResident)
    ->Name("FourMinuteVoicesResident")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void readBytes(benchmark::State& state) {
  const std::string path = minuteFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    ::fstat(fd, &st);
    std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(st.st_size)]);
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(st.st_size)) {
      const ssize_t n = ::read(fd, bytes.get() + got, static_cast<std::size_t>(st.st_size) - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(bytes.get());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(readBytes)->Name("ReadBytes")->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

void loadIntoVoice(benchmark::State& state) {
  const std::string path = minuteFile(static_cast<int>(state.range(0)));
  auto bank = std::make_shared<platform::sdl::SoundBank>(kDeviceRate, *stderrLog);
  std::unique_ptr<platform::Sound> voice;
  for (auto _ : state) {
    voice = bank->load(path);
    benchmark::DoNotOptimize(voice.get());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(loadIntoVoice)
    ->Name("LoadIntoVoice")
    ->Arg(44100)
    ->Arg(48000)
    ->Unit(benchmark::kMillisecond);

// Mixes 17 looping voices, mono and stereo; with changing gains every buffer when range(0) is 1.
void mixVoices(benchmark::State& state) {
  constexpr int kVoices = 17;
  constexpr std::size_t kFrames = 512;
  std::vector<platform::sdl::Pcm> pcms(kVoices);
  platform::sdl::Mixer mixer;
  for (int v = 0; v < kVoices; ++v) {
    auto& p = pcms[static_cast<std::size_t>(v)];
    p.channels = v % 3 == 0 ? 1 : 2;
    p.frames = static_cast<std::size_t>(kDeviceRate) + static_cast<std::size_t>(v) * 37;
    const std::size_t n = p.frames * static_cast<std::size_t>(p.channels);
    p.samples = std::make_unique<std::int16_t[]>(n);
    for (std::size_t i = 0; i < n; ++i) p.samples[i] = static_cast<std::int16_t>((i * 97) % 4000);
    mixer.assign(v, &p);
    mixer.setGain(v, platform::sdl::channelGains(-100 * v, 500 * v - 4000));
    mixer.play(v, true);
  }
  const bool ramping = state.range(0) == 1;
  std::vector<float> out(kFrames * 2);
  int tick = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (ramping) {
      ++tick;
      for (int v = 0; v < kVoices; ++v)
        mixer.setGain(v,
                      platform::sdl::channelGains(-(tick + v) % 5000, (tick * 7) % 10000 - 5000));
    }
    mixer.render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  // Shows the share of one core taken: mixing time over the audio time it produced.
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  const double produced = static_cast<double>(state.iterations()) * kFrames / kDeviceRate;
  state.counters["core_percent"] = 100.0 * spent.count() / produced;
}
BENCHMARK(mixVoices)
    ->Name("Mix17Voices512Frames")
    ->ArgName("gain_change_every_buffer")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// What a streamed voice's decoder thread does: decodes a minute-long file at rate to the
// device rate in the stream's pieces of 4096 frames, looping.
void streamDecode(benchmark::State& state) {
  constexpr std::size_t kPiece = 4096;
  const std::string path = minuteFile(static_cast<int>(state.range(0)));
  std::string error;
  auto file = platform::sdl::SoundFile::open(path, &error);
  platform::sdl::LoopDecoder decoder(*file, kDeviceRate);
  std::vector<std::int16_t> out(kPiece * 2);
  const double start = threadCpuSeconds();
  for (auto _ : state) {
    decoder.produce(out.data(), kPiece);
    benchmark::DoNotOptimize(out.data());
  }
  // Shows the share of one core a decoder takes: its CPU time (not the wall clock, which a
  // busy machine stretches) over the audio time it made.
  const double produced = static_cast<double>(state.iterations()) * kPiece / kDeviceRate;
  state.counters["core_percent"] = 100.0 * (threadCpuSeconds() - start) / produced;
}
BENCHMARK(streamDecode)
    ->Name("StreamDecode4096Frames")
    ->ArgName("file_rate")
    ->Arg(44100)
    ->Arg(48000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
