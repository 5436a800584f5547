/*
 * Runs Form1::load on a fake platform and checks three outcomes: a full start-up, a silent end
 * when another copy is running, and a message followed by the end when no sound device opens. The
 * tests set the fake's switches before load, then read the window, audio and process fakes and
 * their shared log, which gives the order of the steps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct StartupTest : ::testing::Test {
  // Declared before the form, which is built from its seams and so must be destroyed first.
  platform::fake::FakePlatform fake;
  tonefield::Form1 form{fake.seams()};
};

TEST_F(StartupTest, SetsTheCaptionAndBindsTheDevice) {
  form.load();
  EXPECT_EQ(fake.window.caption, "Tonefield (v0.1 beta) - by Veltane");
  EXPECT_EQ(form.versionText, "0.1 beta");
  EXPECT_EQ(form.File1.path, "/w");
  EXPECT_FALSE(fake.window.ended);
  EXPECT_THAT(fake.window.messages, IsEmpty());
  ASSERT_NE(fake.audio.device, nullptr);
  EXPECT_EQ(fake.audio.device->boundWindow, &fake.window);
  EXPECT_EQ(fake.audio.device->boundLevel, 2);
}

TEST_F(StartupTest, RunsItsStepsInOrder) {
  form.cursorX = form.cursorY = 7;
  form.extraDamp = 300;
  // The layout frees every held slot's column itself but leaves its row, and an
  // empty folder fills no slot: only the start-up reset makes each row -1.
  form.hearCol = {2, 2, 2, 2};
  form.hearRow = {3, 3, 3, 3};
  form.load();
  const auto& log = fake.log;
  // Gives an entry's position, or the log's size when it is absent.
  auto at = [&](const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) - log.begin();
  };
  EXPECT_LT(at("instance claimed"), at("caption Tonefield (v0.1 beta) - by Veltane"));
  EXPECT_LT(at("caption Tonefield (v0.1 beta) - by Veltane"), at("open device"));
  EXPECT_LT(at("open device"), at("bind 2"));
  // Proves that "bind 2" was logged at all. With the chain above, each earlier entry must then be
  // present too, since a missing one would sit at the log's size and fail its own comparison.
  EXPECT_LT(at("bind 2"), static_cast<long>(log.size()));
  EXPECT_EQ(form.extraDamp, 0);
  EXPECT_THAT(form.hearRow, ElementsAre(-1, -1, -1, -1));
}

TEST_F(StartupTest, SecondCopyEndsSilently) {
  fake.window.anotherCopyRunning = true;
  form.load();
  EXPECT_TRUE(fake.window.ended);
  EXPECT_EQ(fake.window.caption, "");
  EXPECT_THAT(fake.process.started, IsEmpty());
  EXPECT_EQ(fake.audio.device, nullptr);
}

TEST_F(StartupTest, NoDeviceShowsTheMessageAndEndsWithoutAnnouncing) {
  fake.audio.noDevice = true;
  form.load();
  ASSERT_EQ(fake.window.messages.size(), 1u);
  EXPECT_EQ(fake.window.messages[0].first,
            "Unable to start DirectSound. Check to see that your sound card is properly installed");
  EXPECT_EQ(fake.window.messages[0].second, "Tonefield - Veltane");
  EXPECT_TRUE(fake.window.ended);
  EXPECT_THAT(fake.process.started, IsEmpty());
  // The timer stays off, so no tick can run without a device.
  EXPECT_FALSE(form.Timer1->enabled());
}

}  // namespace
