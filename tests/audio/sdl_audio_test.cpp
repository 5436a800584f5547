// The SDL device on SDL's own audio thread, with the driver that writes its
// output to a file (or the one that discards it), so no sound server is needed.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tests/audio/wav_fixtures.h"

namespace {

using audio_test::TempFolder;

constexpr std::int16_t kLevel = 8192;  // -12 dBFS

void sleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads the float samples the disk driver wrote.
std::vector<float> samplesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<float> out(bytes.size() / sizeof(float));
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(out.size() * sizeof(float)),
            reinterpret_cast<char*>(out.data()));
  return out;
}

struct SdlAudioTest : ::testing::Test {
  // Opens the default device on the named SDL driver.
  std::unique_ptr<platform::AudioDevice> open(const char* driver) {
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    return platform::sdl::makeSdlAudioSystem(logger)->openDefaultDevice();
  }
  std::string constant(const std::string& name, int channels, int frames) {
    const std::string path = dir.path(name);
    audio_test::writePcm16(
        path, channels, 48000,
        std::vector<std::int16_t>(static_cast<std::size_t>(frames * channels), kLevel));
    return path;
  }

  TempFolder dir;
  const std::string output = dir.path("output.raw");
  platform::fake::Log log;
  platform::fake::FakeWindowSystem window{log};
  platform::fake::FakeLogger logger{log};
};

// More than any stdio buffer holds back: output written after this much growth was rendered later.
constexpr std::uintmax_t kGrowthBytes = 64 * 1024;

// Waits until the driver's file has grown by kGrowthBytes beyond its size now; false after 10 s.
bool waitForGrowth(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t from = std::filesystem::file_size(path, ec);
  for (int waited = 0; waited < 10000; waited += 5) {
    if (std::filesystem::file_size(path, ec) >= from + kGrowthBytes) return true;
    sleepMs(5);
  }
  return false;
}

// How the window's activation goes while a sound loops on the device.
struct HeardCase {
  const char* name;
  std::vector<bool> changes;
  bool heardAtTheEnd;
};

TEST_F(SdlAudioTest, TheDeviceIsHeardOnlyOnceItsWindowIsActive) {
  const HeardCase kCases[] = {
      {"never active", {}, false},
      {"activated", {true}, true},
      {"activated, then left", {true, false}, false},
  };
  for (const HeardCase& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::fake::FakeWindowSystem fresh(log);
    std::uintmax_t writtenWhileInactive = 0;
    {
      auto device = open("disk");
      ASSERT_NE(device, nullptr);
      device->bindToWindow(fresh, 2);
      auto sound = device->load(constant("a.wav", 1, 4800));
      sound->play(true);
      ASSERT_TRUE(waitForGrowth(output)) << "the driver writes nothing";
      writtenWhileInactive = std::filesystem::file_size(output);
      for (bool active : c.changes) {
        fresh.activate(active);
        ASSERT_TRUE(waitForGrowth(output)) << "the driver stopped writing";
      }
      EXPECT_NE(sound->status(), 0);
    }  // closing the device flushes its output file
    const std::vector<float> out = samplesOf(output);
    ASSERT_GE(out.size(), writtenWhileInactive / sizeof(float));
    // What was on disk before the first activation was rendered before it: nothing is heard there.
    const std::size_t inactive =
        c.changes.empty() ? out.size() : writtenWhileInactive / sizeof(float);
    for (std::size_t i = 0; i < inactive; ++i) ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    if (c.changes.empty()) continue;
    // The last buffer holds the sound at its own level, or nothing.
    const float expected = c.heardAtTheEnd ? kLevel / 32768.0f : 0.0f;
    for (std::size_t i = out.size() - 2 * 256; i < out.size(); ++i)
      ASSERT_EQ(out[i], expected) << "sample " << i << " of " << out.size();
  }
}

TEST_F(SdlAudioTest, SoundsChangeHandsWhileSdlRenders) {
  auto device = open("dummy");
  ASSERT_NE(device, nullptr);
  device->bindToWindow(window, 2);
  window.activate(true);
  const std::string a = constant("a.wav", 1, 300), b = constant("b.wav", 2, 500);
  std::array<std::unique_ptr<platform::Sound>, 17> voices;
  std::string fault;
  for (int i = 0; i < 1000 && fault.empty(); ++i) {
    auto& v = voices[static_cast<std::size_t>(i % 17)];
    v = device->load(i % 3 ? a : b);
    v->setVolume(-(i % 3000));
    v->setPan(i % 2 ? 2000 : -2000);
    if (v->status() != 0) fault = "playing after its load " + std::to_string(i);
    v->play(i % 2 == 0);
    if (i % 2 == 0 && v->status() == 0) fault = "idle after play " + std::to_string(i);
    if (i % 5 == 0) window.activate(i % 10 == 0);
  }
  for (auto& v : voices) v.reset();
  device.reset();
  EXPECT_TRUE(logger.lines.empty());
  EXPECT_EQ(fault, "");
}

}  // namespace
