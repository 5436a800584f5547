#include "platform/sdl/sound_stream.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/sound_bank.h"
#include "platform/sdl/sound_file.h"
#include "platform/sdl/wav_loader.h"
#include "tests/audio/wav_fixtures.h"

namespace {

using audio_test::TempFolder;
using platform::sdl::Mixer;
using platform::sdl::SoundStream;

constexpr int kDeviceRate = 48000;
// Just long enough to be streamed.
constexpr int kSeconds = platform::sdl::kStreamSeconds + 1;

std::unique_ptr<SoundStream> openStream(const std::string& path) {
  std::string error;
  auto file = platform::sdl::SoundFile::open(path, &error);
  EXPECT_TRUE(file) << error;
  if (!file) return nullptr;
  auto stream = SoundStream::start(std::move(file), kDeviceRate, &error);
  EXPECT_TRUE(stream) << error;
  return stream;
}

// Waits until the decoder has filled all it may, as a real-time device gives it time to.
void waitUntilCaughtUp(const SoundStream& stream) {
  while (!stream.caughtUp()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void unmute(Mixer& m) {
  m.setAudible(true);
  float none[2];
  m.render(none, 0);
}

// Renders frames in buffers of changing sizes, each once the decoder has caught up, and
// returns the output as 16-bit samples (mixed at full gain, the conversion is exact).
std::vector<int> renderStream(Mixer& m, const SoundStream& stream, std::size_t frames) {
  static constexpr std::size_t kSizes[] = {65536, 511, 4097, 60000, 1, 512};
  std::vector<int> out;
  std::vector<float> buffer;
  for (std::size_t k = 0; out.size() < 2 * frames; ++k) {
    const std::size_t n = std::min(kSizes[k % std::size(kSizes)], frames - out.size() / 2);
    waitUntilCaughtUp(stream);
    buffer.assign(2 * n, 0);
    m.render(buffer.data(), n);
    for (float v : buffer) out.push_back(static_cast<int>(std::lrint(v * 32768.0f)));
  }
  return out;
}

struct StreamCase {
  const char* name;
  int format;
  int channels;
  int rate;
  // The whole decoding resamples in pieces on several threads; at their joins it rounds
  // a sample here and there the other way.
  int maxDifference;
};

constexpr StreamCase kStreamCases[] = {
    {"s16-stereo-48k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 0},
    // 16 bits resampled: the resampler reads the file's own samples, not floats.
    {"s16-stereo-44k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 1},
    {"s16-mono-32k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 32000, 1},
    {"s24-stereo-96k", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 96000, 1},
    {"float-6ch-44k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 6, 44100, 1},
    {"ima-adpcm-mono-22k", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 22050, 1},
};

TEST(SoundStreamTest, PlaysWhatTheWholeDecodingGivesAcrossLoopSeamsAndRestarts) {
  TempFolder dir;
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path(std::string(c.name) + ".wav");
    // An odd frame count: the loop's length at the device rate is not a whole multiple.
    ASSERT_TRUE(audio_test::writeSine(path, c.format, c.channels, c.rate, kSeconds * c.rate + 7,
                                      441, 0b10011));
    const auto whole = platform::sdl::loadWav(path, kDeviceRate);
    ASSERT_TRUE(whole.ok()) << whole.error;
    auto stream = openStream(path);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->frames(), whole.pcm.frames);
    ASSERT_EQ(stream->channels(), whole.pcm.channels);

    const auto expected = [&](std::size_t frame, int side) {
      const auto ch = static_cast<std::size_t>(whole.pcm.channels);
      return int{whole.pcm.samples[(frame % whole.pcm.frames) * ch +
                                   (ch == 2 ? static_cast<std::size_t>(side) : 0)]};
    };
    // Returns the first frame of out that differs from the sound from frame from on.
    const auto compare = [&](const std::vector<int>& out, std::size_t from) {
      for (std::size_t i = 0; i < out.size(); ++i)
        if (std::abs(out[i] - expected(from + i / 2, static_cast<int>(i % 2))) > c.maxDifference)
          return static_cast<long long>(i / 2);
      return -1LL;
    };

    Mixer m;
    unmute(m);
    m.assign(5, stream.get());
    m.play(5, true);
    // Two seams and a half, then a restart that plays the head again and continues past it.
    const std::size_t played = 2 * whole.pcm.frames + whole.pcm.frames / 2;
    EXPECT_EQ(compare(renderStream(m, *stream, played), 0), -1);
    stream->rewind();
    m.play(5, true);
    EXPECT_EQ(compare(renderStream(m, *stream, 3 * SoundStream::kBufferFrames), 0), -1);
    EXPECT_TRUE(m.playing(5));
    EXPECT_EQ(m.underruns(), 0u);
    m.release(5);
  }
}

TEST(SoundStreamTest, AOncePlayEndsAtTheLastFrame) {
  TempFolder dir;
  const std::string path = dir.path("once.wav");
  ASSERT_TRUE(audio_test::writeSine(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kDeviceRate,
                                    kSeconds * kDeviceRate));
  auto stream = openStream(path);
  ASSERT_TRUE(stream);
  Mixer m;
  unmute(m);
  m.assign(0, stream.get());
  m.play(0, false);
  renderStream(m, *stream, stream->frames() - 1);
  EXPECT_TRUE(m.playing(0));
  const auto last = renderStream(m, *stream, 2);
  EXPECT_NE(last[0], 0);
  EXPECT_EQ(last[2], 0);
  EXPECT_FALSE(m.playing(0));
}

TEST(SoundStreamTest, ADecoderThatFallsBehindGivesSilenceAndIsCounted) {
  TempFolder dir;
  const std::string path = dir.path("starved.wav");
  ASSERT_TRUE(audio_test::writeSine(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kDeviceRate,
                                    kSeconds * kDeviceRate));
  auto stream = openStream(path);
  ASSERT_TRUE(stream);
  waitUntilCaughtUp(*stream);
  // A decoder that stops stands for one held up: what it decoded plays, then silence.
  stream->requestStop();
  while (!stream->stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Mixer m;
  unmute(m);
  m.assign(0, stream.get());
  m.play(0, true);
  // Caught up promises the head and half the ring; the rest of the ring may or may not
  // have been decoded before the stop.
  constexpr std::size_t kPromised = SoundStream::kBufferFrames + SoundStream::kBufferFrames / 2;
  std::vector<float> out(2 * kPromised);
  m.render(out.data(), kPromised);
  EXPECT_EQ(m.underruns(), 0u);
  EXPECT_TRUE(std::any_of(out.end() - 64, out.end(), [](float v) { return v != 0.0f; }));
  constexpr std::size_t kBlock = 512;
  for (std::size_t left = SoundStream::kBufferFrames / 2 + kBlock; m.underruns() == 0 && left > 0;
       left -= std::min(left, kBlock))
    m.render(out.data(), kBlock);
  EXPECT_EQ(m.underruns(), 1u);
  m.render(out.data(), kBlock);
  EXPECT_TRUE(
      std::all_of(out.begin(), out.begin() + 2 * kBlock, [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(m.playing(0));
}

std::size_t entries(const char* folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// The decoder threads alive, known by their name: a count of every thread would take in those
// the runtime or a sanitizer starts when it likes.
std::size_t decoderThreads() {
  std::size_t n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == SoundStream::kThreadName) ++n;
  }
  return n;
}

TEST(SoundStreamTest, TheBankStreamsLongSoundsAndReleasesTheirThreadsAndFiles) {
  platform::fake::Log log;
  platform::fake::FakeWindowSystem window{log};
  platform::fake::FakeLogger logger{log};
  auto bank = std::make_shared<platform::sdl::SoundBank>(kDeviceRate, logger);
  bank->followActivation(window);
  window.activate(true);
  TempFolder dir;
  const std::string longPath = dir.path("long.wav"), shortPath = dir.path("short.wav");
  ASSERT_TRUE(audio_test::writeSine(longPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                                    kSeconds * 44100));
  ASSERT_TRUE(audio_test::writeSine(shortPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410));
  const std::size_t fds = entries("/proc/self/fd");

  bank->setRunning(true);
  std::vector<std::unique_ptr<platform::Sound>> sounds;
  for (int i = 0; i < 4; ++i) sounds.push_back(bank->load(longPath));
  // A decoder thread and an open file per streamed sound; the short one holds neither.
  sounds.push_back(bank->load(shortPath));
  EXPECT_EQ(decoderThreads(), 4u);
  EXPECT_EQ(entries("/proc/self/fd"), fds + 4);
  for (auto& s : sounds) s->play(true);
  std::vector<float> out(2 * 512);
  bank->mixer().render(out.data(), 512);

  sounds.clear();
  // Each load collects what the audio thread and the decoders have let go of.
  for (int tries = 0; tries < 10000 && decoderThreads() > 0; ++tries) {
    bank->mixer().render(out.data(), 512);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sounds.push_back(bank->load(shortPath));
    sounds.clear();
  }
  EXPECT_EQ(decoderThreads(), 0u);
  EXPECT_EQ(entries("/proc/self/fd"), fds);
  bank->setRunning(false);
}

TEST(SoundStreamTest, StreamsChangeHandsSafelyWhileAnotherThreadRenders) {
  platform::fake::Log log;
  platform::fake::FakeWindowSystem window{log};
  platform::fake::FakeLogger logger{log};
  auto bank = std::make_shared<platform::sdl::SoundBank>(kDeviceRate, logger);
  bank->followActivation(window);
  window.activate(true);
  TempFolder dir;
  const std::string a = dir.path("a.wav"), b = dir.path("b.wav");
  ASSERT_TRUE(audio_test::writeSine(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kDeviceRate,
                                    kSeconds * kDeviceRate));
  ASSERT_TRUE(
      audio_test::writeSine(b, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 44100, kSeconds * 44100));
  bank->setRunning(true);
  std::atomic<bool> done{false};
  std::atomic<int> badBuffers{0};
  // The renders (numbered by the callback count they end with) that went over one voice.
  std::vector<std::uint64_t> loud;
  std::thread audio([&] {
    std::vector<float> out(2 * 256);
    while (!done.load()) {
      bank->mixer().render(out.data(), 256);
      for (float v : out)
        if (!std::isfinite(v)) {
          badBuffers.fetch_add(1);
          break;
        }
      // The sine's half scale, resampling's overshoot aside.
      if (std::any_of(out.begin(), out.end(), [](float v) { return std::abs(v) > 0.51f; }))
        loud.push_back(bank->mixer().callbacksDone());
    }
  });
  // The callback counts around each drop and the next play: a render under way between the
  // two can take the dropped voice's last buffer and the new voice's first.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> handOvers;
  std::unique_ptr<platform::Sound> voice;
  for (int i = 0; i < 60; ++i) {
    auto next = bank->load(i % 2 ? a : b);
    const std::uint64_t before = bank->mixer().callbacksDone();
    voice = std::move(next);  // drops the voice before
    voice->play(i % 3 != 0);
    handOvers.emplace_back(before, bank->mixer().callbacksDone());
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 4 * 3));
    if (i % 5 == 0) voice->play(true);  // a restart
    if (i % 7 == 0) voice->stop();
  }
  voice.reset();
  testing::internal::CaptureStderr();
  for (int tries = 0; tries < 10000 && decoderThreads() > 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    voice = bank->load(a);  // collects what the renderer and the decoders let go of
    voice.reset();
  }
  done = true;
  audio.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(badBuffers.load(), 0);
  // One voice sounds at a time, but for a render under way while they changed hands.
  for (std::uint64_t render : loud)
    EXPECT_TRUE(
        std::any_of(handOvers.begin(), handOvers.end(),
                    [&](const auto& h) { return h.first < render && render <= h.second + 1; }))
        << "render " << render << " sounded two voices outside a hand-over";
  EXPECT_EQ(decoderThreads(), 0u);
  bank->setRunning(false);
}

}  // namespace
