#include "platform/sdl/wav_loader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/audio/wav_fixtures.h"

namespace {

using audio_test::TempFolder;
using platform::sdl::loadWav;

constexpr int kDeviceRate = 48000;

struct FormatCase {
  const char* name;
  int format;
  int channels;
  int rate;
};

constexpr FormatCase kFormats[] = {
    {"u8-mono-22k", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 22050},
    {"s16-stereo-44k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
    {"s16-mono-48k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000},
    {"s24-stereo-48k", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000},
    {"s32-mono-44k", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 44100},
    {"float-stereo-48k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000},
    {"double-mono-22k", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 22050},
    {"ulaw-mono-22k", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 22050},
    {"alaw-stereo-44k", SF_FORMAT_WAV | SF_FORMAT_ALAW, 2, 44100},
    {"ima-adpcm-stereo-44k", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 44100},
    {"ms-adpcm-mono-22k", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 22050},
    {"s16-6ch-48k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 48000},
    {"float-6ch-44k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 6, 44100},
    {"extensible-s24-6ch-48k", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 48000},
    {"extensible-s16-stereo-44k", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 44100},
};

TEST(WavLoaderTest, DecodesEveryFormatAtTheDeviceRate) {
  TempFolder dir;
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path(std::string(c.name) + ".wav");
    const int frames = c.rate / 2;
    // A many-channel file carries the tone on every channel, which its down-mix keeps at its level.
    ASSERT_TRUE(audio_test::writeSine(path, c.format, c.channels, c.rate, frames));
    const auto r = loadWav(path, kDeviceRate);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.pcm.channels, std::min(c.channels, 2));
    // Allows for the padding of the last ADPCM block that libsndfile counts in its fact chunk.
    EXPECT_NEAR(static_cast<double>(r.pcm.frames), kDeviceRate / 2, kDeviceRate / 50);
    // Finds the sine's peak (half of full scale) on every output channel, away from the edges.
    for (int ch = 0; ch < r.pcm.channels; ++ch) {
      int peak = 0;
      for (std::size_t i = 1000; i < r.pcm.frames - 1000; ++i)
        peak =
            std::max(peak, std::abs(int{r.pcm.samples[i * static_cast<std::size_t>(r.pcm.channels) +
                                                      static_cast<std::size_t>(ch)]}));
      EXPECT_NEAR(20 * std::log10(peak / 16384.0), 0, 0.5) << "channel " << ch;
    }
  }
}

TEST(WavLoaderTest, KeepsSamplesExactAtTheDeviceRate) {
  TempFolder dir;
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 20000; ++i)
    samples.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
  const std::string path = dir.path("exact.wav");
  ASSERT_TRUE(audio_test::writePcm16(path, 2, kDeviceRate, samples));
  const auto r = loadWav(path, kDeviceRate);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.pcm.frames, 10000u);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), r.pcm.samples.get()));
}

TEST(WavLoaderTest, ResamplesALoopWithoutAClickAtTheSeam) {
  TempFolder dir;
  for (const int rate : {22050, 44100}) {
    SCOPED_TRACE(rate);
    // A whole number of periods, loud at both ends: it loops smoothly in the file.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < rate; ++i)
      samples.push_back(static_cast<std::int16_t>(
          std::lrint(16000 * std::cos(2 * std::numbers::pi * 441 * i / rate))));
    const std::string path = dir.path("loop.wav");
    ASSERT_TRUE(audio_test::writePcm16(path, 1, rate, samples));
    const auto r = loadWav(path, kDeviceRate);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.pcm.frames, static_cast<std::size_t>(kDeviceRate));
    // Compares the curvature across the seam with the curvature inside the sound.
    const auto at = [&](std::size_t i) { return int{r.pcm.samples[i % r.pcm.frames]}; };
    const auto bend = [&](std::size_t i) { return std::abs(at(i + 1) - 2 * at(i) + at(i - 1)); };
    int inside = 0, seam = 0;
    for (std::size_t i = 1000; i < 40000; ++i) inside = std::max(inside, bend(i));
    for (std::size_t i = r.pcm.frames - 200; i < r.pcm.frames + 200; ++i)
      seam = std::max(seam, bend(i));
    EXPECT_LE(seam, inside + inside / 2) << "inside " << inside;
  }
}

TEST(WavLoaderTest, ResamplesALongFileWithoutAClickAnywhere) {
  // Long enough to be resampled in pieces; a click at any join bends the wave sharply.
  TempFolder dir;
  const int rate = 44100;
  const double amplitude = 16000, hz = 441;
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 4 * rate; ++i)
    samples.push_back(static_cast<std::int16_t>(
        std::lrint(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate))));
  const std::string path = dir.path("long.wav");
  ASSERT_TRUE(audio_test::writePcm16(path, 1, rate, samples));
  const auto r = loadWav(path, kDeviceRate);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.pcm.frames, static_cast<std::size_t>(4 * kDeviceRate));
  const double step = 2 * std::numbers::pi * hz / kDeviceRate;
  const double smoothBend = amplitude * step * step;  // the largest second difference of the sine
  int worst = 0;
  std::size_t at = 0;
  for (std::size_t i = 1; i + 1 < r.pcm.frames; ++i) {
    const int bend = std::abs(r.pcm.samples[i + 1] - 2 * r.pcm.samples[i] + r.pcm.samples[i - 1]);
    if (bend > worst) worst = bend, at = i;
  }
  EXPECT_LE(worst, smoothBend * 1.5 + 4) << "at frame " << at;
}

TEST(WavLoaderTest, ResamplesATinyFileAtATinyRateToItsWholeLength) {
  // Makes sixteen seconds at the device rate from sixteen stereo frames of half scale at 1 Hz.
  TempFolder dir;
  const std::string path = dir.path("one-hertz.wav");
  std::string bytes = audio_test::wavHeader(2, 1, 16, 16 * 4);
  for (int i = 0; i < 16 * 2; ++i) bytes += std::string("\x00\x40", 2);
  audio_test::writeBytes(path, bytes);
  const auto r = loadWav(path, kDeviceRate);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.pcm.channels, 2);
  EXPECT_NEAR(static_cast<double>(r.pcm.frames), 16.0 * kDeviceRate, 64);
  const std::size_t middle = r.pcm.frames / 2 * 2;
  EXPECT_NEAR(r.pcm.samples[middle], 16384, 1000);
  EXPECT_NEAR(r.pcm.samples[middle + 1], 16384, 1000);
}

// Returns the largest magnitude of channel ch over frames [first, last).
int peakOf(const platform::sdl::Pcm& pcm, int ch, std::size_t first, std::size_t last) {
  int peak = 0;
  const auto c = static_cast<std::size_t>(pcm.channels);
  for (std::size_t i = first; i < last && i < pcm.frames; ++i)
    peak = std::max(peak, std::abs(int{pcm.samples[i * c + static_cast<std::size_t>(ch)]}));
  return peak;
}

struct BlockCodedCase {
  const char* name;
  int format;
  int channels;
  int rate;
  bool rewriteFact;  // stores the true count where libsndfile stores the padded one, as sox does
};

constexpr BlockCodedCase kBlockCoded[] = {
    {"gsm-odd-blocks-8k", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, false},
    {"ima-adpcm-padded-44k", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 44100, true},
    {"ms-adpcm-padded-44k", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 44100, false},
    {"ms-adpcm-padded-stereo-22k", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 22050, false},
};

TEST(WavLoaderTest, BlockCodedSoundsEndAtTheFactCountAndLoopWithoutBurstOrGap) {
  TempFolder dir;
  for (const BlockCodedCase& c : kBlockCoded) {
    // One second: a whole number of the tone's periods, so the loop is seamless in the file.
    const std::string path = dir.path(std::string(c.name) + ".wav");
    ASSERT_TRUE(audio_test::writeSine(path, c.format, c.channels, c.rate, c.rate));
    if (c.rewriteFact) {
      ASSERT_TRUE(audio_test::setFactFrames(path, static_cast<std::uint32_t>(c.rate)));
    }
    for (const int outRate : {c.rate, kDeviceRate}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << outRate);
      const auto r = loadWav(path, outRate);
      ASSERT_TRUE(r.ok()) << r.error;
      ASSERT_EQ(r.pcm.frames, static_cast<std::size_t>(outRate));
      // A decoded block beyond the data bursts to full scale, padding falls near silent; the
      // sound's last 40 ms stay at the level of its middle. (GSM overshoots in its first block.)
      const auto ms = [&](int n) { return static_cast<std::size_t>(outRate / 1000 * n); };
      for (int ch = 0; ch < r.pcm.channels; ++ch) {
        SCOPED_TRACE(testing::Message() << "channel " << ch);
        const int middle = peakOf(r.pcm, ch, ms(400), ms(600));
        const int end = peakOf(r.pcm, ch, r.pcm.frames - ms(40), r.pcm.frames);
        EXPECT_LE(end, middle * 11 / 10);
        EXPECT_GE(end, middle * 9 / 10);
        EXPECT_LT(peakOf(r.pcm, ch, 0, r.pcm.frames), 32768 * 9 / 10);
      }
    }
  }
}

// The down-mix's weights before its scaling: fronts 1, centres and surrounds -3 dB, LFE 0.
constexpr double kFront = 1, kMinus3Db = std::numbers::sqrt2 / 2;
struct Weights {
  double left, right;
};
constexpr Weights kL{kFront, 0}, kR{0, kFront}, kC{kMinus3Db, kMinus3Db}, kLfe{0, 0},
    kLs{kMinus3Db, 0}, kRs{0, kMinus3Db};

struct LayoutCase {
  const char* name;
  int format;
  int rate;
  std::uint32_t mask;             // an extensible header's speaker mask; 0: libsndfile's own
  std::vector<Weights> channels;  // in the file's order
};

// A tone's amplitude (of full scale) on one channel, and what is left once it is taken out.
struct Tone {
  double amplitude;
  double thdNoiseDb;  // the rest's power against the tone's
};

// Fits a sine of hz to channel ch over whole periods from first on.
Tone toneOf(const platform::sdl::Pcm& pcm, int ch, double hz, std::size_t first,
            std::size_t count) {
  const auto c = static_cast<std::size_t>(pcm.channels);
  const auto at = [&](std::size_t i) {
    return pcm.samples[(first + i) * c + static_cast<std::size_t>(ch)] / 32768.0;
  };
  const double w = 2 * std::numbers::pi * hz / kDeviceRate;
  double s = 0, k = 0;
  for (std::size_t i = 0; i < count; ++i) {
    s += at(i) * std::sin(w * static_cast<double>(i));
    k += at(i) * std::cos(w * static_cast<double>(i));
  }
  s *= 2.0 / static_cast<double>(count);
  k *= 2.0 / static_cast<double>(count);
  double rest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double e =
        at(i) - s * std::sin(w * static_cast<double>(i)) - k * std::cos(w * static_cast<double>(i));
    rest += e * e;
  }
  const double amplitude = std::hypot(s, k);
  const double tonePower = amplitude * amplitude / 2 * static_cast<double>(count);
  return {amplitude, 10 * std::log10(rest / tonePower)};
}

TEST(WavLoaderTest, FoldsManyChannelsToStereoAtTheirLevelWithoutClipping) {
  using Wx = std::vector<Weights>;
  const Wx k3{kL, kR, kC}, k4{kL, kR, kC, kLfe}, kQuad{kL, kR, kLs, kRs};
  const Wx k51{kL, kR, kC, kLfe, kLs, kRs}, k71{kL, kR, kC, kLfe, kLs, kRs, kLs, kRs};
  const LayoutCase cases[] = {
      {"3 (L R C), float, 48 kHz", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 0, k3},
      {"4 (L R C LFE), 16-bit, 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 0, k4},
      // libsndfile gives an extensible header of four channels the quad speaker mask.
      {"4 extensible (quad), 24-bit, 48 kHz", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 0, kQuad},
      {"5.1, 16-bit, 48 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 0, k51},
      {"5.1, float, 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 0, k51},
      {"5.1 extensible, 24-bit, 44.1 kHz", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 44100, 0, k51},
      {"7.1 extensible (sides), float, 48 kHz", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 48000, 0x63F,
       k71},
      // The WAVE default order puts the backs before the front pair beside the centre.
      {"8 (L R C LFE Lb Rb Lc Rc), 16-bit, 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 0,
       k71},
  };
  constexpr double kHz = 1000;
  // Whole periods of the tone, away from the ends.
  constexpr std::size_t kFirst = 2400, kCount = 150 * kDeviceRate / 1000;
  TempFolder dir;
  for (const LayoutCase& c : cases) {
    // The weights are divided by the larger side's sum; both sides' are alike in these layouts.
    double sum = 0;
    for (const Weights& w : c.channels) sum += w.left;
    const auto count = static_cast<int>(c.channels.size());
    for (const double amplitude : {0.5, 1.0}) {
      // The tone on every channel (-1), then on one channel at a time.
      for (int only = -1; only < count; ++only) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", amplitude " << amplitude << ", "
                     << (only < 0 ? "every channel" : "channel " + std::to_string(only)));
        Weights want{1, 1};  // every channel: the tone keeps its level
        if (only >= 0) {
          const Weights& w = c.channels[static_cast<std::size_t>(only)];
          want = {w.left / sum, w.right / sum};
        }
        audio_test::Sine sine;
        sine.toneChannels = only < 0 ? ~0u : 1u << only;
        sine.amplitude = amplitude;
        sine.channelMask = c.mask;
        sine.hz = kHz;
        const std::string path = dir.path("mix.wav");
        ASSERT_TRUE(audio_test::writeSineAs(path, c.format, count, c.rate, c.rate / 4, sine));
        const auto r = loadWav(path, kDeviceRate);
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.pcm.channels, 2);
        ASSERT_GE(r.pcm.frames, kFirst + kCount + 1000);
        const double sides[] = {want.left, want.right};
        for (int ch = 0; ch < 2; ++ch) {
          SCOPED_TRACE(ch == 0 ? "left" : "right");
          if (sides[ch] == 0) {
            EXPECT_EQ(peakOf(r.pcm, ch, 0, r.pcm.frames), 0);
            continue;
          }
          // A clipped side loses level and gains harmonics.
          const Tone t = toneOf(r.pcm, ch, kHz, kFirst, kCount);
          EXPECT_NEAR(20 * std::log10(t.amplitude / (amplitude * sides[ch])), 0, 0.05);
          EXPECT_LT(t.thdNoiseDb, -60);
        }
        if (want.left == want.right) {
          for (std::size_t i = 0; i < r.pcm.frames; ++i)
            ASSERT_EQ(r.pcm.samples[2 * i], r.pcm.samples[2 * i + 1]) << "frame " << i;
        }
      }
    }
  }
}

TEST(WavLoaderTest, NamesAnUnsupportedEncodingByItsFormatTag) {
  TempFolder dir;
  for (const auto& [tag, text] :
       {std::pair{0x0160u, "0x0160"}, std::pair{0x0000u, "0x0000"}, std::pair{0xA10Fu, "0xA10F"}}) {
    std::string bytes = audio_test::wavHeader(1, 8000, 8, 100);
    bytes[20] = static_cast<char>(tag & 0xff);
    bytes[21] = static_cast<char>(tag >> 8);
    bytes += std::string(100, '\x80');
    const std::string path = dir.path("codec.wav");
    audio_test::writeBytes(path, bytes);
    const auto r = loadWav(path, kDeviceRate);
    EXPECT_EQ(r.error, std::string("unsupported WAV encoding ") + text);
  }
}

}  // namespace
