// Writes and measures the tone files of the format checks, through libsndfile.
//   tone_file write PATH SECONDS RATE FREQUENCY AMPLITUDE
//     a mono sine; the format follows PATH's extension
//   tone_file measure PATH          any file libsndfile reads
//   tone_file measure-raw PATH      a capture: s16le, 48 kHz, stereo
//     prints "LEFT_DB RIGHT_DB LEFT_HZ RIGHT_HZ": the median over 100 ms blocks
//     of the sine's amplitude (dB of full scale, from the block's RMS) and of
//     its frequency (from zero crossings), after the first 0.3 s. A mono file
//     gives its one channel twice.
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The extension's container and encoding: AIFC holds floats, which plain
// AIFF cannot, so libsndfile writes the AIFC form for it.
const std::map<std::string, int> kFormats{
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    {"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24},
    {"rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
    {"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
    {"au", SF_FORMAT_AU | SF_FORMAT_PCM_16},
};

int write(const std::string& path, double seconds, int rate, double freq, double amplitude) {
  std::string ext = path.substr(path.rfind('.') + 1);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const auto format = kFormats.find(ext);
  if (format == kFormats.end()) {
    std::fprintf(stderr, "tone_file: no format for .%s\n", ext.c_str());
    return 2;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format->second;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "tone_file: %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return 1;
  }
  const auto frames = static_cast<sf_count_t>(seconds * rate);
  std::vector<float> samples(static_cast<std::size_t>(frames));
  for (sf_count_t i = 0; i < frames; ++i) {
    samples[static_cast<std::size_t>(i)] =
        static_cast<float>(amplitude * std::sin(2 * M_PI * freq * static_cast<double>(i) / rate));
  }
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  return 0;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median amplitude (dB) and frequency of one channel over 100 ms blocks.
std::pair<double, double> measureChannel(const std::vector<float>& frames, int channels,
                                         int channel, int rate) {
  const std::size_t block = static_cast<std::size_t>(rate / 10);
  const std::size_t count = frames.size() / static_cast<std::size_t>(channels);
  std::vector<double> levels, freqs;
  for (std::size_t start = static_cast<std::size_t>(rate * 3 / 10); start + block <= count;
       start += block) {
    double sum = 0;
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = start; i < start + block; ++i) {
      const double x =
          frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
      sum += x * x;
      if (i > start) {
        const double prev = frames[(i - 1) * static_cast<std::size_t>(channels) +
                                   static_cast<std::size_t>(channel)];
        if (prev < 0 && x >= 0) {
          const double at = static_cast<double>(i - 1) + prev / (prev - x);
          if (first < 0) first = at;
          last = at;
          ++crossings;
        }
      }
    }
    const double rms = std::sqrt(sum / static_cast<double>(block));
    levels.push_back(rms > 0 ? 20 * std::log10(rms * std::sqrt(2.0)) : -200);
    freqs.push_back(crossings > 1 ? (crossings - 1) * rate / (last - first) : 0);
  }
  return {median(levels), median(freqs)};
}

int measure(const std::string& path, bool raw) {
  SF_INFO info{};
  if (raw) {
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    std::fprintf(stderr, "tone_file: %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return 1;
  }
  std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
  frames.resize(static_cast<std::size_t>(got * info.channels));
  sf_close(file);
  const auto left = measureChannel(frames, info.channels, 0, info.samplerate);
  const auto right =
      measureChannel(frames, info.channels, info.channels > 1 ? 1 : 0, info.samplerate);
  std::printf("%.3f %.3f %.2f %.2f\n", left.first, right.first, left.second, right.second);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 7) {
    return write(argv[2], std::atof(argv[3]), std::atoi(argv[4]), std::atof(argv[5]),
                 std::atof(argv[6]));
  }
  if ((command == "measure" || command == "measure-raw") && argc == 3) {
    return measure(argv[2], command == "measure-raw");
  }
  std::fprintf(stderr,
               "usage: tone_file write PATH SECONDS RATE FREQUENCY AMPLITUDE\n"
               "       tone_file measure PATH | measure-raw PATH\n");
  return 2;
}
