// F11: what a name does not tell of the file here. A 40 ms click and a 12 s
// pad, a mono and a 5.1 file sound alike from far off; the details say it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tonefield/analysis/describe_sound.h"
#include "tonefield/arrangement/arrangement_state.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"
#include "tonefield/core/spoken_name.h"
#include "tonefield/orientation/details_text.h"

namespace tonefield {
namespace {

// The loudness measure's floor: silence, or too short to measure.
constexpr double kSilentLufs = -70;
// Below this peak (-80 dBFS) a file is said to be silent.
constexpr float kSilentPeak = 1e-4f;

std::string spokenLoudness(double lufs) {
  return decimal(std::llround(lufs)) + " LUFS";
}

// Describes a file as the analysis does, and keeps its peak on the way.
class PeakAndDescription final : public platform::SoundSink {
 public:
  void begin(const platform::SoundFormat& format) override {
    channels_ = static_cast<std::size_t>(format.channels);
    describer.begin(format);
  }
  void take(const float* samples, std::size_t frames) override {
    for (std::size_t i = 0; i < frames * channels_; ++i)
      peak = std::max(peak, std::abs(samples[i]));
    describer.take(samples, frames);
  }
  void end(std::int64_t totalFrames) override { describer.end(totalFrames); }

  analysis::SoundDescriber describer;
  float peak = 0;

 private:
  std::size_t channels_ = 1;
};

std::string trimmed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // A decimal point is spoken the same in every locale: printf's C locale.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace

std::string spokenLength(double seconds) {
  if (seconds < 0.1) return decimal(std::llround(seconds * 1000)) + " milliseconds";
  if (seconds < 10) return trimmed(std::round(seconds * 10) / 10, 1) + " seconds";
  return decimal(std::llround(seconds)) + " seconds";
}

std::string spokenChannels(int channels) {
  if (channels == 1) return "mono";
  if (channels == 2) return "stereo";
  return decimal(channels) + " channels";
}

std::string spokenRate(int rate) {
  return trimmed(rate / 1000.0, 3) + " kHz";
}

void Form1::sayDetails() {
  const CellRef cell = nearestfile();
  if (!cell.found()) {
    announce("Nothing here");
    return;
  }
  const std::string& path = cellPath(cell.col, cell.row);
  std::string text = spokenName(cellName(cell.col, cell.row), options.allFormats);
  const std::string folder = folderBelowOpened(path);
  if (!folder.empty()) text += ", in " + folder;
  const auto info = soundReader ? soundReader->info(path) : std::nullopt;
  if (!info) {
    announce(text + ", not readable as sound");
    return;
  }
  text += ", " + spokenLength(static_cast<double>(info->frames) / info->sampleRate) + ", " +
          spokenChannels(info->channels) + ", " + spokenRate(info->sampleRate) + ", " +
          info->format;

  // The loudness of a file already described costs nothing; another is
  // read now, as the analysis would read it. Loudness needs 0.4 s of sound:
  // a shorter file that is not silent is given its peak instead.
  SoundArrangement& a = arrangementOf(*this);
  const auto known = a.described.find(path);
  if (known != a.described.end() && !known->second.features.empty() &&
      soundReader->stamp(path) == std::optional(known->second.stamp) &&
      known->second.features[analysis::kLoudnessLufs] > kSilentLufs) {
    text += ", " + spokenLoudness(known->second.features[analysis::kLoudnessLufs]);
  } else {
    PeakAndDescription sound;
    if (soundReader->read(path, analysis::kMaxAnalysisSeconds, sound)) {
      const double lufs = sound.describer.describe()[analysis::kLoudnessLufs];
      if (lufs > kSilentLufs) {
        text += ", " + spokenLoudness(lufs);
      } else if (sound.peak < kSilentPeak) {
        text += ", silent";
      } else {
        text += ", peak " + decimal(std::llround(20 * std::log10(sound.peak))) + " dB";
      }
    }
  }
  announce(text);
}

void Form1::toggleSpeechInterrupts() {
  options.speechInterrupts = !options.speechInterrupts;
  announce(options.speechInterrupts ? "Speech interrupts" : "Speech waits");
}

}  // namespace tonefield
