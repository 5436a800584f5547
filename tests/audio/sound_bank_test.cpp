#include "platform/sdl/sound_bank.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/fake/fake_platform.h"
#include "tests/audio/wav_fixtures.h"

namespace {

using audio_test::TempFolder;
using platform::sdl::SoundBank;

std::vector<float> render(SoundBank& bank, std::size_t frames) {
  std::vector<float> out(frames * 2);
  bank.mixer().render(out.data(), frames);
  return out;
}

bool silent(const std::vector<float>& out) {
  return std::all_of(out.begin(), out.end(), [](float v) { return v == 0; });
}

struct SoundBankTest : ::testing::Test {
  std::shared_ptr<SoundBank> bank = std::make_shared<SoundBank>(48000);
  TempFolder dir;
  std::string sine(const std::string& name, int frames = 44100) {
    const std::string path = dir.path(name);
    audio_test::writeSine(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, frames);
    return path;
  }
};

TEST_F(SoundBankTest, LoadedSoundIsIdleUntilPlayed) {
  auto sound = bank->load(sine("a.wav"));
  EXPECT_EQ(sound->status(), 0);
  EXPECT_TRUE(silent(render(*bank, 512)));
  sound->play(true);
  EXPECT_NE(sound->status(), 0);
  EXPECT_FALSE(silent(render(*bank, 512)));
}

TEST_F(SoundBankTest, ReplacingAPlayingSoundSilencesItAtOnce) {
  std::unique_ptr<platform::Sound> voice = bank->load(sine("a.wav"));
  voice->play(true);
  EXPECT_FALSE(silent(render(*bank, 512)));
  voice = bank->load(sine("b.wav"));
  EXPECT_EQ(voice->status(), 0);
  EXPECT_TRUE(silent(render(*bank, 512)));
}

TEST_F(SoundBankTest, DroppedSoundsFreeTheirSlotsOnceABufferHasPassed) {
  bank->setRunning(true);
  std::unique_ptr<platform::Sound> voice = bank->load(sine("a.wav"));
  voice->play(true);
  render(*bank, 512);
  const std::string next = sine("b.wav", 2205);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3 * platform::sdl::Mixer::kSlots; ++i) {
    voice = bank->load(next);  // drops the old sound
    voice->play(true);
    if (i % 2) render(*bank, 64);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(silent(render(*bank, 512)));
  bank->setRunning(false);
}

TEST_F(SoundBankTest, SoundsChangeHandsSafelyWhileAnotherThreadRenders) {
  const std::string a = dir.path("short-a.wav"), b = dir.path("short-b.wav");
  audio_test::writeSine(a, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, 300);
  audio_test::writeSine(b, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 500);
  bank->setRunning(true);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> out(2 * 64);
    while (!done.load()) bank->mixer().render(out.data(), 64);
  });
  std::array<std::unique_ptr<platform::Sound>, 17> voices;
  for (int i = 0; i < 2000; ++i) {
    auto& v = voices[static_cast<std::size_t>(i % 17)];
    v = bank->load(i % 3 ? a : b);
    v->setVolume(-(i % 5000));
    v->play(i % 2 == 0);
    if (i % 7 == 0) v->stop();
    (void)v->status();
  }
  for (auto& v : voices) v.reset();
  done = true;
  audio.join();
  bank->setRunning(false);
}

TEST_F(SoundBankTest, VolumeAndPanReachTheMixer) {
  auto sound = bank->load(sine("a.wav"));
  sound->setVolume(-2000);
  sound->setPan(-10000);
  sound->play(true);
  float left = 0, right = 0;
  for (float v : {0, 1}) {
    (void)v;
    const auto out = render(*bank, 1024);
    for (std::size_t i = 0; i < 1024; ++i) {
      left = std::max(left, std::abs(out[2 * i]));
      right = std::max(right, std::abs(out[2 * i + 1]));
    }
  }
  EXPECT_NEAR(20 * std::log10(left / 0.5), -20, 0.1);
  EXPECT_EQ(right, 0.0f);
}

TEST_F(SoundBankTest, WindowActivationMutesAndRestoresOutput) {
  platform::fake::Log log;
  platform::fake::FakeWindowSystem window(log);
  bank->followActivation(window);
  auto sound = bank->load(sine("a.wav"));
  sound->play(true);
  render(*bank, 512);
  window.activate(false);
  render(*bank, 512);
  EXPECT_TRUE(silent(render(*bank, 512)));
  EXPECT_NE(sound->status(), 0);
  window.activate(true);
  render(*bank, 512);
  EXPECT_FALSE(silent(render(*bank, 512)));
}

// A file that cannot be loaded: how to make it, and whether the check applies here.
struct BadFile {
  const char* name;
  std::function<std::string(TempFolder&)> make;  // returns the path to load
};

std::string withBytes(TempFolder& dir, const char* name, const std::string& bytes) {
  const std::string path = dir.path(name);
  audio_test::writeBytes(path, bytes);
  return path;
}

const BadFile kBadFiles[] = {
    {"missing", [](TempFolder& d) { return d.path("missing.wav"); }},
    {"vanished",
     [](TempFolder& d) {
       const std::string p = withBytes(d, "gone.wav", audio_test::wavHeader(1, 8000, 16, 0));
       std::filesystem::remove(p);
       return p;
     }},
    {"empty", [](TempFolder& d) { return withBytes(d, "empty.wav", ""); }},
    {"text", [](TempFolder& d) { return withBytes(d, "text.wav", "just some words\nand more\n"); }},
    {"truncated header",
     [](TempFolder& d) {
       return withBytes(d, "short.wav", audio_test::wavHeader(2, 44100, 16, 400).substr(0, 20));
     }},
    {"absurd channels",
     [](TempFolder& d) {
       return withBytes(d, "chan.wav",
                        audio_test::wavHeader(65535, 44100, 16, 4000) + std::string(4000, 'x'));
     }},
    {"sample rate 0",
     [](TempFolder& d) {
       return withBytes(d, "rate.wav",
                        audio_test::wavHeader(2, 0, 16, 4000) + std::string(4000, 'x'));
     }},
    {"huge claimed length",
     [](TempFolder& d) {
       return withBytes(d, "huge.wav", audio_test::wavHeader(2, 44100, 16, 0xFFFFFFF0u));
     }},
    {"directory",
     [](TempFolder& d) {
       const std::string p = d.path("folder.wav");
       std::filesystem::create_directory(p);
       return p;
     }},
    {"fifo",
     [](TempFolder& d) {
       const std::string p = d.path("pipe.wav");
       ::mkfifo(p.c_str(), 0600);
       return p;
     }},
    {"unreadable",
     [](TempFolder& d) {
       const std::string p =
           withBytes(d, "locked.wav", audio_test::wavHeader(1, 8000, 16, 2) + "xx");
       ::chmod(p.c_str(), 0);
       return p;
     }},
};

TEST_F(SoundBankTest, BadFilesGiveASilentIdleSoundAndOneLine) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    const std::string path = bad.make(dir);
    if (std::string(bad.name) == "unreadable" && ::access(path.c_str(), R_OK) == 0)
      continue;  // root reads anything
    testing::internal::CaptureStderr();
    auto sound = bank->load(path);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("tonefield: cannot load " + path + ": ", 0), 0u) << err;
    EXPECT_EQ(sound->status(), 0);
    sound->play(false);
    EXPECT_EQ(sound->status(), 0);
    sound->play(true);
    EXPECT_TRUE(silent(render(*bank, 512)));
    sound->stop();
    EXPECT_EQ(sound->status(), 0);
  }
}

TEST_F(SoundBankTest, ALoadFailureStaysOnOneLineWhateverTheName) {
  const std::string path = dir.path("new\nline\x1b[2J.wav");
  audio_test::writeBytes(path, "");
  testing::internal::CaptureStderr();
  auto sound = bank->load(path);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(err,
            "tonefield: cannot load " + dir.path("new\\x0aline\\x1b[2J.wav") + ": empty file\n");
}

}  // namespace
