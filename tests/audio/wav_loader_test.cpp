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
  unsigned toneChannels = ~0u;  // a many-channel file carries the tone in front left and right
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
    {"s16-6ch-48k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 48000, 0b11},
    {"float-6ch-44k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 6, 44100, 0b11},
    {"extensible-s24-6ch-48k", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 48000, 0b11},
    {"extensible-s16-stereo-44k", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 44100},
};

TEST(WavLoaderTest, DecodesEveryFormatAtTheDeviceRate) {
  TempFolder dir;
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path(std::string(c.name) + ".wav");
    const int frames = c.rate / 2;
    ASSERT_TRUE(
        audio_test::writeSine(path, c.format, c.channels, c.rate, frames, 1000, c.toneChannels));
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

struct DownMixCase {
  const char* name;
  int format;
  int channels;
  unsigned toneChannels;
  double leftDb, rightDb;  // NAN: silent
};

TEST(WavLoaderTest, FoldsManyChannelsToStereoBySpeakerPosition) {
  constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // libsndfile gives an extensible header of four channels the quad speaker mask.
  constexpr int kExtensible = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
  const DownMixCase cases[] = {
      {"centre of 6", kWav, 6, 1u << 2, -3, -3},
      {"lfe of 6", kWav, 6, 1u << 3, NAN, NAN},
      {"left surround of 6", kWav, 6, 1u << 4, -3, NAN},
      {"right surround of 6", kWav, 6, 1u << 5, NAN, -3},
      {"front pair of 6", kWav, 6, 0b11, 0, 0},
      {"centre of 3", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3, 1u << 2, -3, -3},
      {"third of 4 in the default order", kWav, 4, 1u << 2, -3, -3},
      {"extensible centre of 6", kExtensible, 6, 1u << 2, -3, -3},
      {"extensible quad back left", kExtensible, 4, 1u << 2, -3, NAN},
  };
  TempFolder dir;
  for (const DownMixCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path("mix.wav");
    ASSERT_TRUE(audio_test::writeSine(path, c.format, c.channels, kDeviceRate, kDeviceRate / 4,
                                      1000, c.toneChannels));
    const auto r = loadWav(path, kDeviceRate);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.pcm.channels, 2);
    const double want[] = {c.leftDb, c.rightDb};
    for (int ch = 0; ch < 2; ++ch) {
      const int peak = peakOf(r.pcm, ch, 0, r.pcm.frames);
      if (std::isnan(want[ch]))
        EXPECT_EQ(peak, 0) << "channel " << ch;
      else
        EXPECT_NEAR(20 * std::log10(peak / 16384.0), want[ch], 0.05) << "channel " << ch;
    }
    if (c.leftDb == c.rightDb) {
      for (std::size_t i = 0; i < r.pcm.frames; ++i)
        ASSERT_EQ(r.pcm.samples[2 * i], r.pcm.samples[2 * i + 1]) << "frame " << i;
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
