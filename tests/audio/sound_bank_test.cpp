/*
 * Exercises the bank that loads files or raw frames into mixer slots and hands out sounds that
 * control them. Most tests load a sound, play it, and render through the bank's mixer to hear the
 * result, while the fake window decides whether output is audible and the fake logger records
 * failures. Loading into a full mixer would be logged, so an empty log is how the slot tests know
 * that dropped sounds gave their slots back. With setRunning(true) the bank treats a renderer as
 * active and holds dropped slots until it is clear that no render uses them.
 */
#include "platform/sdl/sound_bank.h"

#include <gmock/gmock.h>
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
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/sdl/gain.h"
#include "tests/audio/wav_fixtures.h"

namespace {

using audio_test::TempFolder;
using platform::sdl::SoundBank;
using ::testing::ElementsAre;

// Pulls the next buffer on the calling thread, in place of an audio device, so time passes for the
// voices just when a test asks for it.
std::vector<float> render(SoundBank& bank, std::size_t frames) {
  std::vector<float> out(frames * 2);
  bank.mixer().render(out.data(), frames);
  return out;
}

bool silent(const std::vector<float>& out) {
  return std::all_of(out.begin(), out.end(), [](float v) { return v == 0; });
}

// A bank whose window is active, so that what plays is heard.
struct SoundBankTest : ::testing::Test {
  // The members below are all built before this body runs, so bank is ready here. Activation
  // starts the master gain's fade but renders nothing, so a test that needs exact levels has to
  // render a buffer first.
  SoundBankTest() {
    bank->followActivation(window);
    window.activate(true);
  }
  // Declared first because the window and the logger refer to it, and the bank in turn refers to
  // the logger. Members are destroyed in reverse order, so each outlives what uses it.
  platform::fake::Log log;
  platform::fake::FakeWindowSystem window{log};
  platform::fake::FakeLogger logger{log};
  std::shared_ptr<SoundBank> bank = std::make_shared<SoundBank>(48000, logger);
  TempFolder dir;
  // The file is at 44100 Hz and the bank at 48000, so these sounds go through resampling on
  // loading.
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
  // The right side runs first, so the new sound takes its slot while the old one still holds its
  // own. The old sound is destroyed only in the assignment, and must fall silent in the very next
  // buffer.
  voice = bank->load(sine("b.wav"));
  EXPECT_EQ(voice->status(), 0);
  EXPECT_TRUE(silent(render(*bank, 512)));
}

// Makes three times as many loads as there are slots, with a render after every second one. This
// works only if slots dropped before a render come back after it; otherwise a load would run out
// of slots and log a line.
TEST_F(SoundBankTest, DroppedSoundsFreeTheirSlotsOnceABufferHasPassed) {
  bank->setRunning(true);
  std::unique_ptr<platform::Sound> voice = bank->load(sine("a.wav"));
  voice->play(true);
  render(*bank, 512);
  const std::string next = sine("b.wav", 2205);
  for (int i = 0; i < 3 * platform::sdl::Mixer::kSlots; ++i) {
    voice = bank->load(next);  // drops the old sound
    voice->play(true);
    if (i % 2) render(*bank, 64);
  }
  EXPECT_TRUE(logger.lines.empty());
  EXPECT_FALSE(silent(render(*bank, 512)));
  bank->setRunning(false);
}

// The second round can fill the mixer only if freeDropped returned every slot of the first, since
// no render happens in between.
TEST_F(SoundBankTest, FreeingTheDroppedGivesEverySlotBackWithoutARender) {
  bank->setRunning(true);
  const std::string path = sine("a.wav", 480);
  std::vector<std::unique_ptr<platform::Sound>> sounds;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int s = 0; s < platform::sdl::Mixer::kSlots; ++s) sounds.push_back(bank->load(path));
    EXPECT_TRUE(logger.lines.empty());
    sounds.clear();  // drops every slot while the renderer is taken to be running
    bank->freeDropped();
  }
  bank->setRunning(false);
}

TEST_F(SoundBankTest, AnOutputThatStoppedForGoodGetsEverySlotBackWithoutARender) {
  bank->setRunning(true);
  int asked = 0;
  bool stopped = false;
  // The bank calls this to learn whether the output has ended. Counting the calls shows both that
  // it asks and that it stops asking after a yes.
  bank->setStoppedCheck([&] {
    ++asked;
    return stopped;
  });
  const std::string path = sine("a.wav", 480);
  std::vector<std::unique_ptr<platform::Sound>> sounds;
  for (int s = 0; s < platform::sdl::Mixer::kSlots; ++s) sounds.push_back(bank->load(path));
  sounds.clear();  // the renderer is taken to be running: the slots wait for its callbacks
  EXPECT_GT(asked, 0);
  stopped = true;  // the output's server went away; no render will come
  std::unique_ptr<platform::Sound> voice;
  // Every slot is still waiting at this point, so even the first load depends on the check's new
  // answer. Each later pass drops the previous voice after loading the next, which goes through
  // the kSlots slots about three times.
  for (int i = 0; i < 3 * platform::sdl::Mixer::kSlots; ++i) voice = bank->load(path);  // drops
  EXPECT_TRUE(logger.lines.empty());
  const int askedOnceStopped = asked;
  voice.reset();
  EXPECT_EQ(asked, askedOnceStopped) << "asked again after it said stopped";
  // The check refers to locals of this test, while the bank belongs to the fixture and outlives
  // them, so it is removed before they go.
  bank->setStoppedCheck(nullptr);
}

// What a voice of the churn below last asked for.
struct Asked {
  bool mono = true;
  int volume = 0;
  int pan = 0;
};

// Returns the frame of a constant sound after the mixer's gains: the exact product render forms.
std::array<float, 2> constantFrame(const Asked& a, std::int16_t mono, std::int16_t left,
                                   std::int16_t right) {
  // The sample is multiplied by the already combined gain and scale. Float products depend on
  // their grouping, and the test compares with exact equality, so regrouping these factors could
  // break it in the last bit.
  const platform::sdl::StereoGain g = platform::sdl::channelGains(a.volume, a.pan);
  constexpr float kScale = 1.0f / 32768.0f;
  return {static_cast<float>(a.mono ? mono : left) * (g.left * kScale),
          static_cast<float>(a.mono ? mono : right) * (g.right * kScale)};
}

TEST_F(SoundBankTest, SoundsChangeHandsSafelyWhileAnotherThreadRenders) {
  // Constant sounds, so that every rendered sample tells which data it came from.
  constexpr std::int16_t kMono = 100, kLeft = 200, kRight = -300;
  constexpr int kVoices = 17;
  const std::string a = dir.path("short-a.wav"), b = dir.path("short-b.wav");
  ASSERT_TRUE(audio_test::writePcm16(a, 1, 48000, std::vector<std::int16_t>(300, kMono)));
  std::vector<std::int16_t> stereo;
  for (int i = 0; i < 500; ++i) stereo.insert(stereo.end(), {kLeft, kRight});
  ASSERT_TRUE(audio_test::writePcm16(b, 2, 48000, stereo));

  // The loudest any output can be: every voice at full gain on its loudest channel.
  const float bound = kVoices * 300.0f / 32768.0f * 1.0001f;
  // Set before the thread starts, so that no slot dropped during the churn is reused while a
  // render may still read its samples.
  bank->setRunning(true);
  std::atomic<bool> done{false};
  std::atomic<int> badBuffers{0};
  std::thread audio([&] {
    std::vector<float> out(2 * 64);
    while (!done.load()) {
      bank->mixer().render(out.data(), 64);
      // A sample that is not finite or is louder than all voices together could reach means that
      // the render read something other than the loaded data. The break counts a buffer once,
      // however many samples are wrong.
      for (float v : out)
        if (!std::isfinite(v) || std::abs(v) > bound) {
          badBuffers.fetch_add(1);
          break;
        }
    }
  });

  std::array<std::unique_ptr<platform::Sound>, kVoices> voices;
  std::array<Asked, kVoices> asked;
  // Loads, plays and stops one voice; returns what went against the calls made, or "".
  auto churn = [&](int i) -> std::string {
    const auto n = static_cast<std::size_t>(i % kVoices);
    auto& v = voices[n];
    // Varies the three settings at different periods: volume runs from 0 to -4999 and pan from
    // -10000 to 10000. For i = 100 this gives the mono file, volume -100 and pan 3700 - 10000 =
    // -6300. Keeping the values lets the end of the test predict each voice's output.
    asked[n] = Asked{i % 3 != 0, -(i % 5000), (i * 37) % 20001 - 10000};
    v = bank->load(asked[n].mono ? a : b);
    // The sound that was in this place was probably looping a moment ago. The new one must not
    // inherit its playing state, even when it gets a reused slot.
    if (v->status() != 0) return "playing after its load";
    v->setVolume(asked[n].volume);
    v->setPan(asked[n].pan);
    v->play(true);
    if (v->status() == 0) return "idle after play";
    // Now and then stops and restarts the voice, so the render thread also meets quick changes on
    // a slot whose data stays the same. The voice is left looping either way, which the check
    // after the rounds relies on.
    if (i % 7 == 0) {
      v->stop();
      if (v->status() != 0) return "playing after stop";
      v->play(true);
    }
    return "";
  };
  // In rounds, so that a load that finds no free slot fails the test soon.
  for (int round = 0; round < 20; ++round) {
    std::string fault;
    // Each round covers 100 numbers, 2000 loads in total, and ends at the first fault so that the
    // message names the load that caused it.
    for (int i = round * 100; i < (round + 1) * 100 && fault.empty(); ++i) {
      fault = churn(i);
      if (!fault.empty()) fault = "load " + std::to_string(i) + ": " + fault;
    }
    ASSERT_TRUE(logger.lines.empty()) << "round " << round;
    ASSERT_EQ(fault, "");
  }
  // Every voice still loops, as its last play said.
  for (auto& v : voices) EXPECT_NE(v->status(), 0);
  // From here on this thread does the rendering itself, so the other one has to be finished first.
  // Joining also makes badBuffers final.
  done = true;
  audio.join();
  EXPECT_EQ(badBuffers.load(), 0);

  // Each voice alone plays its own last file at its own last volume and pan.
  for (auto& v : voices) v->stop();
  for (std::size_t n = 0; n < voices.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "voice " << n);
    voices[n]->play(true);
    const auto out = render(*bank, 64);
    const auto frame = constantFrame(asked[n], kMono, kLeft, kRight);
    for (std::size_t i = 0; i < 64; ++i) {
      // Exact equality holds because the sound is constant: where the loop stands does not matter,
      // and only the voice's own file and gains decide the value.
      ASSERT_EQ(out[2 * i], frame[0]) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], frame[1]) << "frame " << i;
    }
    voices[n]->stop();
  }

  // Every slot came back: once the dropped sounds have aged past a buffer,
  // the whole mixer can be filled again, and each new sound is heard.
  for (auto& v : voices) v.reset();
  // One buffer after the drops is enough for the bank to take the slots back, although it still
  // counts the renderer as running.
  render(*bank, 64);
  std::vector<std::unique_ptr<platform::Sound>> all;
  for (int s = 0; s < platform::sdl::Mixer::kSlots; ++s) {
    all.push_back(bank->load(a));
    all.back()->play(true);
  }
  EXPECT_TRUE(logger.lines.empty());
  const auto out = render(*bank, 64);
  // Each slot adds the mono constant 100 at full gain, so a single missing sound lowers the sum.
  // Index 127 is the right channel of the last frame.
  EXPECT_FLOAT_EQ(out[0], platform::sdl::Mixer::kSlots * kMono / 32768.0f);
  EXPECT_FLOAT_EQ(out[127], platform::sdl::Mixer::kSlots * kMono / 32768.0f);
  all.clear();
  bank->setRunning(false);
}

TEST_F(SoundBankTest, VolumeAndPanReachTheMixer) {
  auto sound = bank->load(sine("a.wav"));
  sound->setVolume(-2000);
  sound->setPan(-10000);
  sound->play(true);
  float left = 0, right = 0;
  // Runs twice to take the peak over two buffers. The first one contains the fade-in, which can
  // only lower its samples, so the highest value still shows the settled level.
  for (float v : {0, 1}) {
    (void)v;
    const auto out = render(*bank, 1024);
    for (std::size_t i = 0; i < 1024; ++i) {
      left = std::max(left, std::abs(out[2 * i]));
      right = std::max(right, std::abs(out[2 * i + 1]));
    }
  }
  // The level is taken relative to 0.5, so volume -2000 should leave a peak of about 0.05, which
  // is -20 dB. The pan to the far left leaves exactly nothing on the right.
  EXPECT_NEAR(20 * std::log10(left / 0.5), -20, 0.1);
  EXPECT_EQ(right, 0.0f);
}

TEST_F(SoundBankTest, WindowActivationMutesAndRestoresOutput) {
  auto sound = bank->load(sine("a.wav"));
  sound->play(true);
  render(*bank, 512);
  window.activate(false);
  // The fade to silence takes place in this buffer, so only the next one is expected to be empty.
  // The same goes for the fade back in below.
  render(*bank, 512);
  EXPECT_TRUE(silent(render(*bank, 512)));
  EXPECT_NE(sound->status(), 0);
  window.activate(true);
  render(*bank, 512);
  EXPECT_FALSE(silent(render(*bank, 512)));
}

// How the window's activation goes before and after the bank starts to follow it.
struct ActivationCase {
  const char* name;
  bool activeWhenFollowed;
  std::vector<bool> laterChanges;
  bool heard;
};

TEST_F(SoundBankTest, OutputIsHeardOnlyOnceTheWindowIsActive) {
  const ActivationCase kCases[] = {
      {"never active", false, {}, false},
      {"active when followed", true, {}, true},
      {"activated later", false, {true}, true},
      {"activated, then left", false, {true, false}, false},
      {"active when followed, then left", true, {false}, false},
  };
  const std::string path = sine("a.wav");
  for (const ActivationCase& c : kCases) {
    SCOPED_TRACE(c.name);
    auto fresh = std::make_shared<SoundBank>(48000, logger);
    platform::fake::FakeWindowSystem other(log);
    auto sound = fresh->load(path);
    sound->play(true);
    EXPECT_TRUE(silent(render(*fresh, 512))) << "before following any window";
    // Activated before the bank follows the window, so followActivation has to pick up the current
    // state; waiting for the next change would leave this case silent.
    if (c.activeWhenFollowed) other.activate(true);
    fresh->followActivation(other);
    for (bool active : c.laterChanges) other.activate(active);
    render(*fresh, 512);  // lets a fade run its course
    EXPECT_EQ(!silent(render(*fresh, 512)), c.heard);
    // The window decides only what is heard. The sound counts as playing in every case, the silent
    // ones included.
    EXPECT_NE(sound->status(), 0);
  }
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

// Each entry makes one kind of file that loading must refuse, from missing paths through damaged
// headers to things that are not regular files. To add a case, create the file inside the given
// folder and return its path.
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
       // The first 20 bytes end just after the fmt chunk's name and size, so none of its fields
       // are there.
       return withBytes(d, "short.wav", audio_test::wavHeader(2, 44100, 16, 400).substr(0, 20));
     }},
    {"absurd channels",
     [](TempFolder& d) {
       // 65535 is the most the 16-bit channel field can hold. The data is present, so the channel
       // count itself has to be the reason for the refusal.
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
       // The header claims nearly 4 GiB of samples and none follow, so the claimed size cannot be
       // taken as the amount to allocate or read.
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
       // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody
       // does here, so a load that simply opened it would hang the test.
       const std::string p = d.path("pipe.wav");
       ::mkfifo(p.c_str(), 0600);
       return p;
     }},
    {"Ogg Vorbis format tag",
     [](TempFolder& d) {
       std::string bytes = audio_test::wavHeader(2, 44100, 16, 400) + std::string(400, 'x');
       // Bytes 20 and 21 of a WAV header hold the format tag, low byte first. The rest of the
       // header stays that of a 16-bit PCM file.
       bytes[20] = '\x4f';  // 0x674F
       bytes[21] = '\x67';
       return withBytes(d, "vorbis.wav", bytes);
     }},
    {"unreadable",
     [](TempFolder& d) {
       const std::string p =
           withBytes(d, "locked.wav", audio_test::wavHeader(1, 8000, 16, 2) + "xx");
       ::chmod(p.c_str(), 0);
       return p;
     }},
};

TEST_F(SoundBankTest, BadFilesGiveASilentIdleSoundAndOneLineEach) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    const std::string path = bad.make(dir);
    if (std::string(bad.name) == "unreadable" && ::access(path.c_str(), R_OK) == 0)
      continue;  // root reads anything
    // Cleared for each file, so the count below covers just this file's four loads.
    logger.lines.clear();
    auto sound = bank->load(path);
    ASSERT_NE(sound, nullptr);
    // Loaded again and again as the listener comes back, the file is named once.
    for (int again = 0; again < 3; ++again) bank->load(path)->play(true);
    ASSERT_EQ(logger.lines.size(), 1u);
    const std::string& line = logger.lines[0];
    // Searching backwards from position 0 can match only at the start, so this tests that the line
    // begins with the path and a reason follows.
    EXPECT_EQ(line.rfind("cannot load " + path + ": ", 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(sound->status(), 0);
    // Playing a failed sound must be harmless and leave it idle, once or looped, so callers need
    // not check whether the load worked.
    sound->play(false);
    EXPECT_EQ(sound->status(), 0);
    sound->play(true);
    EXPECT_TRUE(silent(render(*bank, 512)));
    sound->stop();
    EXPECT_EQ(sound->status(), 0);
  }
}

TEST_F(SoundBankTest, ALoadFailureStaysOnOneLineWhateverTheName) {
  // The name holds a line feed and an escape character. Written raw, the first would split the log
  // entry and the second could steer a terminal, so the line is expected to show them as \x0a and
  // \x1b.
  const std::string path = dir.path("new\nline\x1b[2J.wav");
  audio_test::writeBytes(path, "");
  auto sound = bank->load(path);
  ASSERT_NE(sound, nullptr);
  EXPECT_THAT(logger.lines,
              ElementsAre("cannot load " + dir.path("new\\x0aline\\x1b[2J.wav") + ": empty file"));
}

TEST_F(SoundBankTest, FramesFromMemoryPlayAsGivenAtTheDeviceRate) {
  // At the device rate the samples play unchanged: values exact in 16 bits, at full gain.
  std::vector<float> samples(256);
  // Values run from -0.5 to 31/64 in steps of 1/64. Each step is 512 in 16 bits, so the conversion
  // is exact and nothing is lost to rounding.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(static_cast<int>(i % 64) - 32) / 64.0f;
  auto same = bank->loadFrames("ramp", samples, 1, 48000);
  render(*bank, 512);  // lets the master gain's ramp to the active window end
  same->play(false);
  // The render is twice as long as the sound: frames 0 to 255 must match the samples on both
  // sides, and the rest must be zero.
  const std::vector<float> out = render(*bank, 512);
  for (std::size_t i = 0; i < 512; ++i) {
    const float want = i < samples.size() ? samples[i] : 0.0f;
    ASSERT_EQ(out[2 * i], want) << i;
    ASSERT_EQ(out[2 * i + 1], want) << i;
  }
  EXPECT_EQ(same->status(), 0);  // a once-play that ended

  // At another rate: resampled to the device rate, as long in time, as loud.
  std::vector<float> tone(441 * 2);
  for (std::size_t i = 0; i < 441; ++i) {
    const float v =
        0.5f *
        static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 44100));
    // The right side is the left one negated, so resampling that treated the two channels
    // differently, or mixed them, would break the exact comparison below.
    tone[2 * i] = v;
    tone[2 * i + 1] = -v;
  }
  auto other = bank->loadFrames("tone", tone, 2, 44100);
  other->play(false);
  const std::vector<float> played = render(*bank, 1024);
  std::size_t last = 0;
  float peak = 0;
  for (std::size_t i = 0; i < 1024; ++i) {
    if (played[2 * i] != 0) last = i;
    peak = std::max(peak, played[2 * i]);
    ASSERT_EQ(played[2 * i + 1], -played[2 * i]) << i;
  }
  // The last audible frame shows the length: close to 480, with some room because the final
  // samples may be zero.
  EXPECT_GT(last, 470u);
  EXPECT_LT(last, 480u);  // 441 frames at 44.1 kHz are 480 at 48 kHz
  EXPECT_NEAR(peak, 0.5f, 0.02f);
  EXPECT_TRUE(logger.lines.empty());
}

TEST_F(SoundBankTest, BadFramesGiveASilentSoundAndOneLine) {
  struct Bad {
    const char* name;
    std::vector<float> samples;
    int channels, rate;
  };
  // Covers no samples at all, an unsupported channel count, 31 samples that make 15 and a half
  // stereo frames, and a rate of 0 that no resampling ratio can be formed from.
  const Bad bads[] = {{"none", {}, 1, 48000},
                      {"three channels", std::vector<float>(30), 3, 48000},
                      {"half a frame", std::vector<float>(31), 2, 48000},
                      {"no rate", std::vector<float>(30), 1, 0}};
  for (const Bad& bad : bads) {
    SCOPED_TRACE(bad.name);
    logger.lines.clear();
    auto sound = bank->loadFrames(bad.name, bad.samples, bad.channels, bad.rate);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(logger.lines.size(), 1u);
    EXPECT_NE(logger.lines[0].find(bad.name), std::string::npos) << logger.lines[0];
    sound->play(true);
    EXPECT_TRUE(silent(render(*bank, 512)));
  }
}

}  // namespace
