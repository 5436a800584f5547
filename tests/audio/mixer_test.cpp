/*
 * Drives the mixer directly with small in-memory sounds and compares the rendered stereo floats
 * with values worked out by hand. A test assigns a Pcm to a slot, plays it, and renders buffer by
 * buffer; since nothing else renders, each call moves the voices by a known number of frames. The
 * master gain starts muted and fades over a buffer, so tests that need exact levels call unmute
 * first. Samples are scaled by 1/32768, which a float holds exactly, and that allows many checks
 * to use plain equality.
 */
#include "platform/sdl/mixer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/sdl/gain.h"

namespace {

using platform::sdl::channelGains;
using platform::sdl::Mixer;
using platform::sdl::Pcm;

// The sample count should be a multiple of channels, as the division drops a partial frame. The
// Pcm owns its samples while the mixer is handed a pointer to it, so tests keep it in a local
// while they render.
Pcm makePcm(int channels, std::vector<std::int16_t> samples) {
  Pcm p;
  p.channels = channels;
  p.frames = samples.size() / static_cast<std::size_t>(channels);
  p.samples = std::make_unique<std::int16_t[]>(samples.size());
  std::copy(samples.begin(), samples.end(), p.samples.get());
  return p;
}

Pcm constantMono(std::int16_t value, std::size_t frames) {
  return makePcm(1, std::vector<std::int16_t>(frames, value));
}

// Renders frames of stereo output.
std::vector<float> render(Mixer& m, std::size_t frames) {
  std::vector<float> out(frames * 2);
  m.render(out.data(), frames);
  return out;
}

bool silent(const std::vector<float>& out) {
  for (float v : out)
    if (v != 0) return false;
  return true;
}

// Unmutes at once: a render of no frames settles the master gain without a fade.
void unmute(Mixer& m) {
  m.setAudible(true);
  float none[2];
  m.render(none, 0);
}

// The level of a constant 16384 at full gain, which is 0.5 and the 0 dB reference for the table
// below.
constexpr float kHalf = 16384.0f / 32768.0f;

// Volume and pan count in hundredths of a decibel. Pan lowers the side it moves away from and adds
// to the volume: volume -1000 with pan 500 gives -10 - 5 = -15 dB on the left and -10 dB on the
// right. A side whose volume or pan reaches -10000 or its mirror is fully silent.
struct GainCase {
  int volume;
  int pan;
  double leftDb;  // NAN: silent
  double rightDb;
};

constexpr std::array kGainCases{
    GainCase{0, 0, 0, 0},           GainCase{-600, 0, -6, -6},
    GainCase{-2000, 0, -20, -20},   GainCase{-9000, 0, -90, -90},
    GainCase{0, 3000, -30, 0},      GainCase{0, -3000, 0, -30},
    GainCase{-1000, 500, -15, -10}, GainCase{-1000, -2500, -10, -35},
    GainCase{0, 10000, NAN, 0},     GainCase{0, -10000, 0, NAN},
    GainCase{-10000, 0, NAN, NAN},  GainCase{-12000, 400, NAN, NAN},
    GainCase{300, 0, 3, 3},         GainCase{300, 10000, NAN, 3},  // a lift above 0 dB
    GainCase{300, -2000, 3, -17},
};

void expectLevel(float sample, double db, const char* side, const GainCase& c) {
  SCOPED_TRACE(testing::Message() << side << " volume " << c.volume << " pan " << c.pan);
  // NAN compares unequal to everything, itself included, so the silent case needs isnan and has to
  // come before the logarithm.
  if (std::isnan(db)) {
    EXPECT_EQ(sample, 0.0f);
    return;
  }
  ASSERT_GT(sample, 0.0f);
  EXPECT_NEAR(20 * std::log10(sample / kHalf), db, 0.1);
}

TEST(MixerTest, VolumeAndPanFollowTheDecibelLaws) {
  for (const GainCase& c : kGainCases) {
    Mixer m;
    unmute(m);
    const Pcm pcm = constantMono(16384, 4096);
    m.assign(0, &pcm);
    m.play(0, true);
    render(m, 256);
    // Changes the gain while playing: the new level holds from the next buffer on.
    m.setGain(0, channelGains(c.volume, c.pan));
    // This buffer may still hold the change from the old gain, so its samples are not checked.
    render(m, 256);
    const auto out = render(m, 256);
    // Looks at frames 0, 85, 170 and 255, which include both ends of the buffer, so a level still
    // moving would be noticed.
    for (std::size_t i = 0; i < 256; i += 85) {
      expectLevel(out[2 * i], c.leftDb, "left", c);
      expectLevel(out[2 * i + 1], c.rightDb, "right", c);
    }
  }
}

TEST(MixerTest, ALiftStopsAtTwelveDecibels) {
  EXPECT_NEAR(20 * std::log10(platform::sdl::attenuationGain(1200)), 12, 0.01);
  EXPECT_EQ(platform::sdl::attenuationGain(1500), platform::sdl::attenuationGain(1200));
}

TEST(MixerTest, LoopRepeatsTheWholeSoundWithNoGap) {
  std::vector<std::int16_t> ramp;
  // The 1400 values form 700 stereo frames, with neighbouring values as left and right. They run
  // from -14000 to 13960 and then from 13000 down to -7970, all within 16 bits.
  for (int i = 0; i < 700; ++i) ramp.push_back(static_cast<std::int16_t>(i * 40 - 14000));
  for (int i = 0; i < 700; ++i) ramp.push_back(static_cast<std::int16_t>(13000 - i * 30));
  const Pcm pcm = makePcm(2, ramp);
  Mixer m;
  unmute(m);
  m.assign(3, &pcm);
  m.play(3, true);
  for (std::size_t buffer = 0; buffer < 4; ++buffer) {
    const auto out = render(m, 512);
    for (std::size_t i = 0; i < 512; ++i) {
      // The loop length does not divide the buffer, so the wrap lands mid-buffer: at index 188 of
      // buffer 1, since 512 + 188 = 700, and again at index 376 of buffer 2.
      const std::size_t frame = (buffer * 512 + i) % 700;
      ASSERT_EQ(out[2 * i], static_cast<float>(ramp[frame * 2]) / 32768.0f) << buffer << ":" << i;
      ASSERT_EQ(out[2 * i + 1], static_cast<float>(ramp[frame * 2 + 1]) / 32768.0f);
    }
  }
  EXPECT_TRUE(m.playing(3));
}

TEST(MixerTest, StopSilencesTheNextBuffer) {
  const Pcm pcm = constantMono(8000, 10000);
  Mixer m;
  unmute(m);
  m.assign(0, &pcm);
  m.play(0, true);
  EXPECT_FALSE(silent(render(m, 512)));
  m.stop(0);
  EXPECT_FALSE(m.playing(0));
  EXPECT_TRUE(silent(render(m, 512)));
}

TEST(MixerTest, OncePlayEndsAndStatusTurnsIdle) {
  const Pcm pcm = constantMono(8000, 700);
  Mixer m;
  unmute(m);
  m.assign(0, &pcm);
  m.play(0, false);
  render(m, 512);
  EXPECT_TRUE(m.playing(0));
  const auto out = render(m, 512);
  EXPECT_FALSE(m.playing(0));
  // After 512 of 700 frames, 188 are left, at indices 0 to 187. Index 188 must already be silence.
  EXPECT_NE(out[2 * 187], 0.0f);
  EXPECT_EQ(out[2 * 188], 0.0f);
  EXPECT_TRUE(silent(render(m, 512)));
  // Playing again starts from the first frame.
  m.play(0, false);
  EXPECT_TRUE(m.playing(0));
  render(m, 512);
  // 512 + 188 is exactly 700, so the voice must turn idle in the render that hands out its last
  // frame, not in the one after.
  render(m, 188);
  EXPECT_FALSE(m.playing(0));
}

TEST(MixerTest, MixesEverySlotAtOnce) {
  std::vector<Pcm> pcms;
  for (int s = 0; s < Mixer::kSlots; ++s)
    pcms.push_back(constantMono(static_cast<std::int16_t>(s + 1), 100));
  Mixer m;
  unmute(m);
  for (int s = 0; s < Mixer::kSlots; ++s) {
    // All sounds are in the vector before the first address is taken, since a growing vector would
    // move them.
    m.assign(s, &pcms[static_cast<std::size_t>(s)]);
    m.play(s, true);
  }
  const auto out = render(m, 64);
  // Slot s plays the constant s + 1, so the sum is 1 + 2 + ... + kSlots. A slot that is left out
  // changes the total.
  const float expected = static_cast<float>(Mixer::kSlots * (Mixer::kSlots + 1) / 2) / 32768.0f;
  EXPECT_FLOAT_EQ(out[0], expected);
  EXPECT_FLOAT_EQ(out[127], expected);
}

TEST(MixerTest, StartsMutedAndFadesInOnceAudible) {
  const Pcm pcm = constantMono(16384, 4096);
  Mixer m;
  m.assign(0, &pcm);
  m.play(0, true);
  EXPECT_TRUE(silent(render(m, 256)));
  EXPECT_TRUE(m.playing(0));
  m.setAudible(true);
  const auto fade = render(m, 256);
  // The fade has to rise at every frame, without steps that hold a level, and reach full gain on
  // the buffer's last frame.
  for (std::size_t i = 1; i < 256; ++i) ASSERT_GT(fade[2 * i], fade[2 * (i - 1)]) << i;
  EXPECT_FLOAT_EQ(fade[2 * 255], kHalf);
  const auto full = render(m, 256);
  EXPECT_FLOAT_EQ(full[0], kHalf);
  EXPECT_FLOAT_EQ(full[511], kHalf);
}

TEST(MixerTest, MutingKeepsVoicesRunningAndRestoresThem) {
  std::vector<std::int16_t> ramp;
  // Each sample equals its frame number, so an output value tells how far the voice has got.
  for (int i = 0; i < 3000; ++i) ramp.push_back(static_cast<std::int16_t>(i));
  const Pcm pcm = makePcm(1, ramp);
  Mixer m;
  unmute(m);
  m.assign(0, &pcm);
  m.play(0, true);
  render(m, 256);
  m.setAudible(false);
  render(m, 256);  // fades out
  EXPECT_TRUE(silent(render(m, 256)));
  EXPECT_TRUE(m.playing(0));
  m.setAudible(true);
  render(m, 256);  // fades in
  // Four buffers of 256 frames came before this one, two of them during the mute, so it starts at
  // frame 1024.
  const auto out = render(m, 256);
  EXPECT_EQ(out[0], 1024.0f / 32768.0f);  // the voice went on while muted
}

}  // namespace
