/*
 * Checks that reading and looping a sound file gives the same samples however the reads are split,
 * and however the file changes while in use. The first test takes a float-only pass over a
 * generated file as its reference and compares it with a pass that switches between 16-bit and
 * float reads. The second builds two files with the same header, one cut short after its decoder
 * exists and one padded with zeros, and expects both decoders to produce equal output. Both tests
 * run over small tables of formats.
 */
#include "platform/sdl/loop_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sound_file.h"
#include "tests/audio/wav_fixtures.h"

namespace {

using audio_test::TempFolder;
using platform::sdl::FoldingReader;
using platform::sdl::LoopDecoder;
using platform::sdl::SoundFile;

constexpr int kDeviceRate = 48000;

std::unique_ptr<SoundFile> openFile(const std::string& path) {
  std::string error;
  auto file = SoundFile::open(path, &error);
  EXPECT_TRUE(file) << error;
  return file;
}

struct ReaderCase {
  const char* name;
  int format;
  int channels;
  bool factCapped;  // the fact chunk holds fewer frames than libsndfile's blocks decode to
};

// The ADPCM case gets its fact chunk rewritten by the test, so the usable length is shorter than
// what the blocks decode to. The PCM case has no such gap.
constexpr ReaderCase kReaderCases[] = {
    {"s16-stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, false},
    {"ima-adpcm-mono-fact", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, true},
};

TEST(FoldingReaderTest, SixteenBitAndFloatReadsShareOnePositionAndStopAtTheFileLength) {
  TempFolder dir;
  for (const ReaderCase& c : kReaderCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path(std::string(c.name) + ".wav");
    ASSERT_TRUE(audio_test::writeSine(path, c.format, c.channels, kDeviceRate, kDeviceRate, 441));
    if (c.factCapped) {
      ASSERT_TRUE(audio_test::setFactFrames(path, kDeviceRate));
    }
    const auto file = openFile(path);
    ASSERT_TRUE(file);
    const auto frames = static_cast<std::size_t>(file->frames());
    ASSERT_EQ(frames, std::size_t{kDeviceRate});
    if (c.factCapped) {
      // Makes sure the case really tests the cap: libsndfile's own count must exceed the length
      // the file reports, or stopping there would prove nothing.
      ASSERT_GT(file->info().frames, file->frames());
    }
    const auto ch = static_cast<std::size_t>(c.channels);

    // The reference: float reads alone, as 16 bits (libsndfile's floats are its shorts / 32768).
    std::vector<int> expected;
    {
      FoldingReader floats(*file);
      // The loop ends at the first read that returns 0 frames, so the reference is as long as the
      // float reads make it. Its size is then checked against the file length.
      while (const std::size_t n = floats.next(1000))
        for (std::size_t i = 0; i < n * ch; ++i)
          expected.push_back(static_cast<int>(std::lrint(floats.frames()[i] * 32768.0f)));
    }
    ASSERT_EQ(expected.size(), frames * ch);

    // Alternating reads of both kinds go on from each other and end where the float ones do.
    FoldingReader reader(*file);
    // The first reader has run through the same SoundFile, so this one goes back to frame 0 before
    // it reads.
    ASSERT_TRUE(reader.seek(0));
    std::vector<int> got;
    std::vector<std::int16_t> shorts(1000 * ch);
    // The + 1 lets one more read happen once everything has arrived, so a reader that runs past
    // the end shows up as extra samples, and one that never reports an end still leaves the loop.
    for (int k = 0; got.size() < expected.size() + 1; ++k) {
      std::size_t n = 0;
      if (k % 2 == 0) {
        // The unequal sizes make the switches fall at shifting positions. With full reads, 27
        // pairs of 777 and 1000 cover 47979 of 48000 frames, the next 16-bit read gets the last
        // 21, and the float read after it gets 0.
        n = reader.nextShorts(shorts.data(), 777);
        got.insert(got.end(), shorts.begin(), shorts.begin() + static_cast<std::ptrdiff_t>(n * ch));
      } else {
        n = reader.next(1000);
        for (std::size_t i = 0; i < n * ch; ++i)
          got.push_back(static_cast<int>(std::lrint(reader.frames()[i] * 32768.0f)));
      }
      if (n == 0) break;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(reader.nextShorts(shorts.data(), 1000), 0u);

    // From a seek, a 16-bit read keeps to the frames left.
    ASSERT_TRUE(reader.seek(static_cast<long long>(frames - 10)));
    EXPECT_EQ(reader.nextShorts(shorts.data(), 1000), 10u);
    EXPECT_EQ(reader.nextShorts(shorts.data(), 1000), 0u);
  }
}

struct CutCase {
  const char* name;
  int channels;
  int rate;  // 48000: decoded without resampling
};

// 16 bits straight, 16 bits resampled, and floats (six channels are folded to two).
constexpr CutCase kCutCases[] = {
    {"s16-stereo-48k", 2, 48000},
    {"s16-stereo-44k", 2, 44100},
    {"s16-6ch-48k", 6, 48000},
};

// Asks for the output in pieces of very uneven size, down to a single frame, with the last piece
// trimmed to fit. The sequence restarts on each call, so two decoders given the same count see
// identical requests.
std::vector<std::int16_t> decode(LoopDecoder& decoder, std::size_t frames) {
  static constexpr std::size_t kPieces[] = {4096, 511, 20000, 1, 4097};
  const auto ch = static_cast<std::size_t>(decoder.channels());
  std::vector<std::int16_t> out(frames * ch);
  for (std::size_t done = 0, k = 0; done < frames; ++k) {
    const std::size_t n = std::min(kPieces[k % std::size(kPieces)], frames - done);
    decoder.produce(out.data() + done * ch, n);
    done += n;
  }
  return out;
}

TEST(LoopDecoderTest, AFileCutShortWhilePlayingDecodesAsItsFramesThenSilence) {
  TempFolder dir;
  for (const CutCase& c : kCutCases) {
    SCOPED_TRACE(c.name);
    const auto ch = static_cast<std::size_t>(c.channels);
    const auto frames = static_cast<std::size_t>(c.rate);
    // The cut falls inside the file and off any round number: 16005 of 48000 frames, or 14705 of
    // 44100.
    const std::size_t kept = frames / 3 + 5;
    // padded is copied while samples is still all zeros, so whatever is not replaced later stays
    // silent.
    std::string samples(frames * ch * 2, '\0'), padded = samples;
    for (std::size_t i = 0; i < frames * ch; ++i) {
      // Each channel gets its own frequency, so swapped channels would differ. In stereo, i = 7 is
      // frame 3, channel 1, giving sin(0.01 * 6). The cast wraps negative values to their two's
      // complement bits, stored low byte first.
      const auto v = static_cast<std::uint16_t>(
          std::lrint(12000 * std::sin(0.01 * static_cast<double>(i / ch * (i % ch + 1)))));
      samples[2 * i] = static_cast<char>(v & 0xff);
      samples[2 * i + 1] = static_cast<char>(v >> 8);
    }
    padded.replace(0, kept * ch * 2, samples, 0, kept * ch * 2);
    // Both files carry this header with the full data size, so the cut file goes on claiming
    // samples it no longer has.
    const std::string header =
        audio_test::wavHeader(c.channels, c.rate, 16, static_cast<std::uint32_t>(samples.size()));
    const std::string cut = dir.path(std::string(c.name) + "-cut.wav");
    const std::string silent = dir.path(std::string(c.name) + "-padded.wav");
    audio_test::writeBytes(cut, header + samples);
    audio_test::writeBytes(silent, header + padded);

    // The file shrinks once it is open, as one rewritten while it plays does.
    const auto shrunk = openFile(cut);
    const auto whole = openFile(silent);
    ASSERT_TRUE(shrunk && whole);
    // Both decoders exist before the resize below, so the first one meets the missing data only
    // after it was set up for the full length.
    LoopDecoder a(*shrunk, kDeviceRate), b(*whole, kDeviceRate);
    std::filesystem::resize_file(cut, header.size() + kept * ch * 2);
    ASSERT_EQ(shrunk->frames(), static_cast<long long>(frames));
    ASSERT_TRUE(a.error().empty()) << a.error();
    ASSERT_EQ(a.loopFrames(), b.loopFrames());

    // Two passes and a half, then a restart: the missing frames are silence, the loop keeps
    // its length.
    const std::size_t played = 2 * a.loopFrames() + a.loopFrames() / 2;
    EXPECT_EQ(decode(a, played), decode(b, played));
    a.restart();
    b.restart();
    EXPECT_EQ(decode(a, 5000), decode(b, 5000));
  }
}

}  // namespace
