// The analysis's reader on real files: the frames it hands over a block at a
// time, mixed down by the describer, are the channels' average of the whole
// file read at once, for any layout and length, also when the header lies.
#include "platform/sndfile/sndfile_reader.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tonefield/analysis/describe_sound.h"

namespace {

using tonefield::analysis::kMaxAnalysisSeconds;

// Each test gets a folder of its own, removed with its files afterwards. The expected values come
// from wholeRead and mixDown, which do not use the reader under test.
class SndfileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/sndfile_reader.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Writes frames of a different sine on each channel.
  std::string write(const std::string& name, int format, int rate, int channels, int frames) {
    const std::string path = dir + "/" + name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT_NE cannot be used in a function that returns a value, hence the check and the
    // explicit return.
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (!f) return path;
    std::vector<float> samples(static_cast<std::size_t>(frames) *
                               static_cast<std::size_t>(channels));
    // Samples are interleaved: i modulo channels is the channel, i divided by channels the frame.
    // In stereo, sample 5 is frame 2 of the second channel, so k is 2 and the value 0.5 *
    // sin(0.04). Different sines make a swapped or dropped channel show in the comparison.
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double k = static_cast<double>(i % static_cast<std::size_t>(channels)) + 1;
      samples[i] = static_cast<float>(
          0.5 * std::sin(0.01 * k * static_cast<double>(i / static_cast<std::size_t>(channels))));
    }
    sf_writef_float(f, samples.data(), frames);
    // Closing completes the file, so it must come before anyone reads the path.
    sf_close(f);
    return path;
  }

  // The file's first seconds read at once, with libsndfile alone.
  static platform::DecodedSound wholeRead(const std::string& path, double seconds) {
    // libsndfile wants the format field zero when it opens an ordinary file for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    const auto frames =
        std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(seconds * info.samplerate));
    // The third value is the file's full length, even when the samples stop earlier at the limit.
    platform::DecodedSound s{info.samplerate, info.channels, info.frames,
                             std::vector<float>(static_cast<std::size_t>(frames * info.channels))};
    EXPECT_EQ(sf_readf_float(f, s.samples.data(), frames), frames);
    sf_close(f);
    return s;
  }

  // The channels' average, summed in channel order.
  static std::vector<float> mixDown(const platform::DecodedSound& s) {
    // The results are compared for exact equality, and float sums depend on the order of adding,
    // so this order has to match the describer's.
    const auto c = static_cast<std::size_t>(s.channels);
    std::vector<float> mono(s.samples.size() / c);
    for (std::size_t i = 0; i < mono.size(); ++i) {
      float sum = 0;
      for (std::size_t k = 0; k < c; ++k) sum += s.samples[i * c + k];
      mono[i] = sum / static_cast<float>(c);
    }
    return mono;
  }

  std::string dir;
  // One reader serves all reads of a test, whatever the file or the receiver.
  const std::unique_ptr<platform::SoundReader> reader = platform::sndfile::makeSndfileReader();
};

// The frames are counted per channel: a stereo file of 100 frames has 200 samples.
struct Layout {
  const char* name;
  int rate, channels, frames;
};

// Reads each file twice, first into a collector that keeps the raw samples and counts blocks, then
// into the describer, which mixes down as blocks arrive. The first read checks the reader alone,
// the second both together.
TEST_F(SndfileReaderTest, BlocksMixedDownAreTheWholeFileMixedDown) {
  const Layout layouts[] = {
      {"mono, shorter than a block", 22050, 1, 100},
      {"stereo, blocks and a part", 44100, 2, 3 * 32768 + 17},
      {"6 channels, longer than the limit", 8000, 6, (kMaxAnalysisSeconds + 1) * 8000},
  };
  // Anything left over from the previous file would show up in the next one's mono samples or
  // description.
  tonefield::analysis::SoundDescriber describer;  // one for all, as a thread has
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::string path =
        write("sound.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, l.rate, l.channels, l.frames);
    const auto whole = wholeRead(path, kMaxAnalysisSeconds);

    platform::CollectedSound collected;
    ASSERT_TRUE(reader->read(path, kMaxAnalysisSeconds, collected));
    EXPECT_EQ(collected.sound.samples, whole.samples);
    EXPECT_EQ(collected.sound.channels, l.channels);
    EXPECT_EQ(collected.sound.sampleRate, l.rate);
    // The length reported is that of the whole file, also for the third layout, where reading
    // stops one second before the end.
    EXPECT_EQ(collected.sound.totalFrames, l.frames);
    // A block holds whole frames only, so the division drops samples that would not make up a full
    // frame.
    const std::size_t blockFrames =
        platform::kMaxBlockSamples / static_cast<std::size_t>(l.channels);
    // The division rounds up, so a part block counts as one: 100 mono frames, fewer than a block,
    // give 1.
    EXPECT_EQ(static_cast<std::size_t>(collected.blocks),
              (whole.samples.size() / static_cast<std::size_t>(l.channels) + blockFrames - 1) /
                  blockFrames);

    ASSERT_TRUE(reader->read(path, kMaxAnalysisSeconds, describer));
    EXPECT_EQ(std::vector<float>(describer.mono(), describer.mono() + describer.monoFrames()),
              mixDown(whole));
    EXPECT_EQ(describer.describe(), tonefield::analysis::describeSound(whole));
  }
}

// Half a second at 48000 is 24000 frames, or 48000 stereo samples, while the total still names all
// 48000 frames. A file that is no sound and a path that does not exist both make read return
// false.
TEST_F(SndfileReaderTest, AShorterLimitReadsTheStartAndNonSoundsAreRefused) {
  const std::string path = write("long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 48000);
  std::ofstream(dir + "/text.wav") << "not a sound";
  platform::CollectedSound collected;
  ASSERT_TRUE(reader->read(path, 0.5, collected));
  EXPECT_EQ(collected.sound.samples, wholeRead(path, 0.5).samples);
  EXPECT_EQ(collected.sound.totalFrames, 48000);
  EXPECT_FALSE(reader->read(dir + "/text.wav", 60, collected));
  EXPECT_FALSE(reader->read(dir + "/missing.wav", 60, collected));
}

// Sets the total samples of a FLAC file's STREAMINFO, the first block after
// "fLaC": 36 bits that begin in the low half of its 14th byte.
void claimFlacFrames(const std::string& path, std::uint64_t frames) {
  // Opening for both reading and writing keeps the audio behind the header; output mode alone
  // would empty the file.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  char bytes[26];
  ASSERT_TRUE(f.read(bytes, sizeof bytes));
  ASSERT_EQ(std::string(bytes, 4), "fLaC");
  // The high half of this byte belongs to the sample size and must stay. The low half takes the
  // top 4 of the 36 bits, and the next four bytes take the rest, highest first: 3000 would be 0,
  // 0, 0x0B, 0xB8.
  bytes[21] =
      static_cast<char>((static_cast<unsigned char>(bytes[21]) & 0xF0) | ((frames >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<char>((frames >> (24 - 8 * i)) & 0xFF);
  f.seekp(0);
  ASSERT_TRUE(f.write(bytes, sizeof bytes));
}

// The true samples are read before the header is changed, since afterwards libsndfile's frame
// count can no longer size the buffer.
TEST_F(SndfileReaderTest, AHeaderClaimingMoreFramesThanTheFileHoldsIsReadAsItIs) {
  constexpr int kFrames = 3000;
  const std::string path =
      write("claims.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 2, kFrames);
  const auto truth = wholeRead(path, kMaxAnalysisSeconds);
  ASSERT_EQ(truth.totalFrames, kFrames);
  // Some 99 days of frames: far beyond the limit.
  claimFlacFrames(path, (std::uint64_t{1} << 36) - 1);
  // Makes sure libsndfile itself reports the false count; otherwise the test would pass without
  // meeting the case.
  SF_INFO claimed{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &claimed);
  ASSERT_NE(f, nullptr);
  sf_close(f);
  ASSERT_EQ(claimed.frames, (sf_count_t{1} << 36) - 1);
  platform::CollectedSound collected;
  ASSERT_TRUE(reader->read(path, kMaxAnalysisSeconds, collected));
  EXPECT_EQ(collected.sound.samples, truth.samples);
  // The total is now the number of frames really read, not the header's claim.
  EXPECT_EQ(collected.sound.totalFrames, kFrames);
  tonefield::analysis::SoundDescriber describer;
  ASSERT_TRUE(reader->read(path, kMaxAnalysisSeconds, describer));
  EXPECT_EQ(describer.describe(), tonefield::analysis::describeSound(truth));
}

}  // namespace
