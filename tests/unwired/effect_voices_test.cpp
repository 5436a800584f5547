/*
 * Checks how makesound shares out the effect voices and what it asks of the fake sound device.
 * Each call moves lastEffectVoice on by one, wrapping from 16 to 4, and the path kept in voiceFile
 * decides whether the voice's sound must be loaded anew. The tests read the voice number from the
 * form and the order of device calls from the log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

using ::testing::Contains;
using ::testing::Not;

struct EffectVoicesTest : ::testing::Test {
  // The form is never loaded here, so the device has to be opened by hand before makesound can use
  // it.
  void SetUp() override { form.soundDevice = fake.audio.openDefaultDevice(); }

  static std::string effect(int n) { return "/w/fx" + std::to_string(n) + ".wav"; }

  // Declared before the form, which is built on its seams, and so destroyed after it.
  platform::fake::FakePlatform fake;
  tonefield::Form1 form{fake.seams()};
};

// Effects 1 to 13 take voices 4 to 16, and the fourteenth starts again at 4. The hearing slots
// stay untouched.
TEST_F(EffectVoicesTest, TakesTheEffectVoicesInTurnAndWraps) {
  for (int n = 1; n <= 14; ++n) {
    form.makesound(effect(n), -100, 200);
    const int expected = n == 14 ? 4 : n + 3;
    EXPECT_EQ(form.lastEffectVoice, expected) << "effect " << n;
    EXPECT_EQ(form.voiceFile[expected], effect(n));
  }
  for (int s = 0; s < tonefield::kHearingSlots; ++s) {
    EXPECT_FALSE(form.voice[s]) << "slot " << s;
    EXPECT_EQ(form.voiceFile[s], "");
  }
  // The fourteenth effect replaced the first one's sound on voice 4.
  EXPECT_THAT(fake.log, Contains("release " + effect(1)));
  // Fourteen loads less the one released leave a sound on each of the 13 effect voices.
  EXPECT_EQ(fake.audio.device->live.size(), 13u);
}

// Volume and pan are set before play, so the sound starts with them. The volume -250.5 reaches the
// device as the whole number -250.
TEST_F(EffectVoicesTest, LoadsSetsVolumeAndPanThenPlaysOnce) {
  form.makesound("/w/a.wav", -250.5, 1000);
  const std::vector<std::string> tail(fake.log.end() - 5, fake.log.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"load /w/a.wav", "stop /w/a.wav", "volume /w/a.wav -250",
                                      "pan /w/a.wav 1000", "play /w/a.wav once"}));
}

// Twelve more effects fill voices 5 to 16, so the next call comes back to voice 4, which still
// holds this path. Neither load nor stop is logged, only the new volume, pan and play.
TEST_F(EffectVoicesTest, TheSameFileOnTheSameVoiceIsNotReloaded) {
  form.makesound("/w/a.wav", 0, 0);
  for (int n = 2; n <= 13; ++n) form.makesound(effect(n), 0, 0);
  const int loadsBefore = fake.audio.device->loads;
  fake.log.clear();
  form.makesound("/w/a.wav", -300, -400);
  EXPECT_EQ(form.lastEffectVoice, 4);
  EXPECT_EQ(fake.audio.device->loads, loadsBefore);
  EXPECT_EQ(fake.log, (std::vector<std::string>{"volume /w/a.wav -300", "pan /w/a.wav -400",
                                                "play /w/a.wav once"}));
}

// The call still uses up a turn: the voice number moves to 4 although nothing is played.
TEST_F(EffectVoicesTest, AnEmptyPathOnAnEmptyVoicePlaysNothing) {
  fake.log.clear();
  form.makesound("", 0, 0);
  EXPECT_EQ(form.lastEffectVoice, 4);
  EXPECT_THAT(fake.log, Not(Contains(::testing::StartsWith("play"))));
}

}  // namespace
