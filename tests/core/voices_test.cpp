/*
 * Drives the form's voices directly, with a device opened in SetUp instead of a full load. The
 * tests call setsound, setvol and setpan, then compare the form's voices with the sounds the fake
 * device holds and the loads it counted.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

struct VoicesTest : ::testing::Test {
  void SetUp() override { form.soundDevice = fake.audio.openDefaultDevice(); }
  platform::fake::FakePlatform fake;
  tonefield::Form1 form{fake.seams()};
};

TEST_F(VoicesTest, EmptyPathLeavesTheVoiceAsItWas) {
  form.setsound(3, "/w/a.wav");
  form.setsound(3, "");
  EXPECT_EQ(form.voiceFile[3], "/w/a.wav");
  EXPECT_EQ(fake.audio.device->loads, 1);
}

TEST_F(VoicesTest, VolumeAndPanOnAnEmptyVoiceDoNothing) {
  const auto before = fake.log.size();
  form.setvol(5, -100);
  form.setpan(5, 100);
  EXPECT_EQ(fake.log.size(), before);
}

TEST_F(VoicesTest, LoadReplacesAPlayingSoundAndLeavesTheNewOneIdle) {
  form.setsound(0, "/w/a.wav");
  form.voice[0]->play(true);
  form.setsound(0, "/w/a.wav");
  EXPECT_EQ(form.voice[0]->status(), 0);
  EXPECT_EQ(fake.audio.device->loads, 2);  // read again, no cache
  // A single live sound shows that the replaced one was released, not just stopped.
  EXPECT_EQ(fake.audio.device->live.size(), 1u);
}

TEST_F(VoicesTest, ValuesRoundHalfToEven) {
  form.setsound(0, "/w/a.wav");
  auto* sound = fake.audio.device->live.begin()->second;
  // Both halves go to the even neighbour: -2.5 gives -2 and 3.5 gives 4. Rounding away from zero
  // would give -3 here.
  form.setvol(0, -2.5);
  EXPECT_EQ(sound->volume(), -2);
  form.setpan(0, 3.5);
  EXPECT_EQ(sound->pan(), 4);
}

}  // namespace
