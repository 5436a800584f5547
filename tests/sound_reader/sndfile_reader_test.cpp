// The analysis's reader on real files: reading one file after another into
// the same buffer gives what a fresh read gives.
#include "platform/sndfile/sndfile_reader.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// Writes frames of a ramp, one value a sample, as 32-bit float WAV.
void writeWav(const std::string& path, int rate, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<std::size_t>(frames * channels));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
  }
  sf_writef_float(f, samples.data(), frames);
  sf_close(f);
}

TEST(SndfileReaderTest, ReadingIntoOneBufferInTurnMatchesFreshReads) {
  char pattern[] = "/tmp/sndfile_reader.XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  const std::string longStereo = dir + "/long.wav", shortMono = dir + "/short.wav";
  writeWav(longStereo, 48000, 2, 48000);
  writeWav(shortMono, 22050, 1, 1000);
  std::ofstream(dir + "/text.wav") << "not a sound";
  const auto reader = platform::sndfile::makeSndfileReader();

  platform::DecodedSound reused;
  for (const std::string& path : {longStereo, shortMono, longStereo}) {
    SCOPED_TRACE(path);
    const auto fresh = reader->read(path, 60);
    ASSERT_TRUE(fresh.has_value());
    ASSERT_TRUE(reader->readInto(path, 60, reused));
    EXPECT_EQ(reused.sampleRate, fresh->sampleRate);
    EXPECT_EQ(reused.channels, fresh->channels);
    EXPECT_EQ(reused.totalFrames, fresh->totalFrames);
    EXPECT_EQ(reused.samples, fresh->samples);
  }
  // A limit shorter than the file reads the start only.
  ASSERT_TRUE(reader->readInto(longStereo, 0.5, reused));
  EXPECT_EQ(reused.samples.size(), 2u * 24000u);
  EXPECT_EQ(reused.totalFrames, 48000);
  EXPECT_FALSE(reader->readInto(dir + "/text.wav", 60, reused));
  EXPECT_FALSE(reader->read(dir + "/missing.wav", 60).has_value());
  std::filesystem::remove_all(dir);
}

}  // namespace
