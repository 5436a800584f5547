/*
 * Computes a short bump, writes it as a 16-bit mono WAV into a newly made folder, and deletes both
 * on destruction. The constructor does all the work and path_ is set last, so a path that is not
 * empty names a completely written file. A failure leaves the path empty and the program running.
 */
#include "app/edge_cue_sound.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace app {
namespace {

// A soft, low bump: a 180 Hz sine that rises in 3 ms and dies away with a
// 20 ms time constant, 90 ms in all.
constexpr int kRate = 48000;
constexpr double kFrequency = 180;
constexpr double kAttackS = 0.003;
constexpr double kDecayS = 0.020;
constexpr double kLengthS = 0.090;
constexpr double kPeak = 0.6;

std::vector<short> bump() {
  const int n = static_cast<int>(kLengthS * kRate);
  std::vector<short> samples(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A half cosine lifts the level from 0 through 0.5 at 1.5 ms to 1 at 3 ms, so the sound starts
    // without a click. At 90 ms the fade is down to exp(-4.5), about 0.011.
    const double rise = t < kAttackS ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / kAttackS) : 1;
    const double fade = std::exp(-t / kDecayS);
    const double v = kPeak * rise * fade * std::sin(2 * std::numbers::pi * kFrequency * t);
    // The peak of 0.6 bounds the value at about 19660, well inside a short.
    samples[static_cast<std::size_t>(i)] = static_cast<short>(std::lround(v * 32767));
  }
  return samples;
}

// A fresh folder of this user's: the runtime folder, else the temporary one.
std::string privateFolder() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* base = std::getenv(variable);
    if (base == nullptr || *base == '\0') continue;
    std::string pattern = std::string(base) + "/tonefield-cue.XXXXXX";
    // mkdtemp writes the chosen name over the X's in place; if it fails, the next base is tried.
    if (mkdtemp(pattern.data()) != nullptr) return pattern;
  }
  std::string pattern = "/tmp/tonefield-cue.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

EdgeCueSound::EdgeCueSound() : folder_(privateFolder()) {
  if (folder_.empty()) {
    std::fprintf(stderr, "tonefield: no folder for the edge cue; it stays silent\n");
    return;
  }
  const std::string file = folder_ + "/edge.wav";
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  if (out == nullptr) {
    std::fprintf(stderr, "tonefield: cannot write the edge cue: %s\n", sf_strerror(nullptr));
    return;
  }
  const std::vector<short> samples = bump();
  const auto written = sf_write_short(out, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(out);
  if (written == static_cast<sf_count_t>(samples.size())) path_ = file;
}

EdgeCueSound::~EdgeCueSound() {
  if (folder_.empty()) return;
  // The file goes first, because rmdir removes only an empty folder.
  std::remove((folder_ + "/edge.wav").c_str());
  rmdir(folder_.c_str());
}

}  // namespace app
