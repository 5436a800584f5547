// Prints the memory the analysis holds while it describes a wide file: 60 s
// of 8 channels at 96 kHz, written into a temporary folder, described on one
// thread and on all cores but one (each thread its own copy of the path).
// Each figure is the growth of the peak resident memory (VmHWM, reset through
// /proc/self/clear_refs) over the resident memory before, measured in a child
// process of its own so that no buffer of an earlier run is counted or reused.
//   build/release/bench/arrangement/analysis_memory [FOLDER]
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform/sndfile/sndfile_reader.h"
#include "tonefield/analysis/analyse_files.h"
#include "tonefield/analysis/describe_sound.h"

namespace {

constexpr int kRate = 96000;
constexpr int kChannels = 8;
constexpr int kSeconds = 60;
constexpr double kMb = 1024.0 * 1024.0;

// Writes the file as 16-bit WAV, a tone of its own on each channel in noise.
bool writeWideFile(const std::string& path) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = kChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  constexpr int kBlock = 4096;
  std::vector<float> block(static_cast<std::size_t>(kBlock) * kChannels);
  std::uint32_t state = 1;
  for (long start = 0; start < static_cast<long>(kRate) * kSeconds; start += kBlock) {
    for (int i = 0; i < kBlock; ++i) {
      const double t = static_cast<double>(start + i) / kRate;
      for (int c = 0; c < kChannels; ++c) {
        state = state * 1664525u + 1013904223u;
        const double noise = static_cast<double>(state >> 8) / (1 << 23) - 1;
        const double tone = std::sin(2 * std::numbers::pi * 110 * (c + 1) * t);
        block[static_cast<std::size_t>(i * kChannels + c)] =
            static_cast<float>(0.3 * tone + 0.05 * noise);
      }
    }
    sf_writef_float(f, block.data(), kBlock);
  }
  sf_close(f);
  return true;
}

// The value of a "Name:   123 kB" line of /proc/self/status, in bytes.
double statusBytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::atof(line.c_str() + name.size() + 1) * 1024;
  }
  return 0;
}

// The peak resident growth in bytes while `threads` threads describe a copy
// of path each, measured in a child process; negative when it fails.
double peakGrowth(const std::string& path, int threads) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const auto reader = platform::sndfile::makeSndfileReader();
    const std::vector<std::string> paths(static_cast<std::size_t>(threads), path);
    std::atomic<std::size_t> done{0};
    const std::atomic<bool> cancel{false};
    const double before = statusBytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";  // VmHWM starts again from VmRSS
    const auto described = tonefield::analysis::analyseFiles(*reader, paths, threads, done, cancel);
    double growth = statusBytes("VmHWM") - before;
    // A file that was not described would make the figure meaningless.
    for (const auto& d : described) {
      if (d.features.size() != tonefield::analysis::kFeatureCount ||
          d.features[tonefield::analysis::kLoudnessLufs] <= -69) {
        growth = -1;
      }
    }
    const bool written = ::write(pipeEnds[1], &growth, sizeof growth) == sizeof growth;
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  double growth = -1;
  if (child < 0 || ::read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(pipeEnds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return growth;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string folder;
  if (argc > 1) {
    folder = argv[1];
  } else {
    std::string pattern = (fs::temp_directory_path() / "analysis_memory.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("analysis_memory: mkdtemp");
      return 1;
    }
    folder = pattern;
  }
  const std::string path = folder + "/wide.wav";
  if (!writeWideFile(path)) {
    std::fprintf(stderr, "analysis_memory: cannot write %s\n", path.c_str());
    return 1;
  }
  // What the analysis needs for itself: the first minute as one channel at
  // the file's rate and at the analysis rate, and a few MB more.
  const double monoMb =
      static_cast<double>(kRate) * tonefield::analysis::kMaxAnalysisSeconds * sizeof(float) / kMb;
  const double resampledMb =
      22050.0 * tonefield::analysis::kMaxAnalysisSeconds * sizeof(float) / kMb;
  const double goalMb = monoMb + resampledMb + 8;
  int status = 0;
  for (const int threads : {1, tonefield::analysis::analysisThreads()}) {
    const double growth = peakGrowth(path, threads);
    if (growth < 0) {
      std::fprintf(stderr, "analysis_memory: the analysis on %d threads failed\n", threads);
      status = 1;
      continue;
    }
    std::printf(
        "analysis peak resident growth, %d %s, %d channels %d kHz %d s: %.1f MB per thread "
        "(goal <= %.1f MB: %.1f MB of mono signal, %.1f MB resampled, 8 MB more)\n",
        threads, threads == 1 ? "thread" : "threads", kChannels, kRate / 1000, kSeconds,
        growth / kMb / threads, goalMb, monoMb, resampledMb);
    std::printf("analysis peak resident growth, %d %s: %.1f MB in all\n", threads,
                threads == 1 ? "thread" : "threads", growth / kMb);
  }
  std::error_code error;
  if (argc <= 1) fs::remove_all(folder, error);
  return status;
}
