#include <gmock/gmock.h>

#include "board_fixture.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class ListeningTickTest : public BoardFixture {
 protected:
  void tick() { fake.window.timer(0).fire(); }
};

TEST_F(ListeningTickTest, NineFilesAtTheStart) {
  startWith(9);
  tick();
  EXPECT_THAT(heldCells(), ElementsAre(Pair(2, 2), Pair(3, 2), Pair(1, 2), Pair(1, 3)));
  EXPECT_EQ(slotSound(0)->volume(), -3880);
  EXPECT_EQ(slotSound(1)->volume(), -3880);
  EXPECT_EQ(slotSound(0)->status(), 1);
  EXPECT_TRUE(slotSound(0)->looping());
  EXPECT_EQ(slotSound(2)->volume(), -5000);
  EXPECT_EQ(slotSound(2)->status(), 0);
  tick();
  EXPECT_THAT(heldCells()[3], Pair(1, 3));  // idle far slots stay held
}

struct VolumeCase {
  const char* name;
  double dy;  // listening position below the file
  int extraDamp;
  int volume;
  bool plays;
};
constexpr VolumeCase kVolumes[] = {
    {"on the cell", 0, 0, 0, true},          {"499", 499, 0, -4990, true},
    {"500", 500, 0, -5000, false},           {"damped 99", 99, 4000, -4990, true},
    {"damped 100", 100, 4000, -5000, false}, {"damped 300", 50, 300, -800, true},
};

TEST_F(ListeningTickTest, VolumeFallsByOneDecibelPerTenUnits) {
  for (const auto& c : kVolumes) {
    SCOPED_TRACE(c.name);
    platform::fake::FakePlatform f;
    Form1 form1(f.seams());
    f.window.files["/w"] = numberedNames(4);  // rows 1 and 2: y may reach 850
    form1.load();
    form1.cursorX = 0;
    form1.cursorY = c.dy;
    form1.extraDamp = c.extraDamp;
    f.window.timer(0).fire();
    platform::fake::FakeSound* sound = nullptr;
    for (auto& [id, s] : f.audio.device->live) {
      if (s->path() == "/w/f000.wav") sound = s;
    }
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->volume(), c.volume);
    EXPECT_EQ(sound->status() != 0, c.plays);
  }
}

TEST_F(ListeningTickTest, PanFollowsTheHorizontalOffset) {
  startWith(2);  // files at x = 0 and 550
  form.cursorX = 300;
  form.cursorY = 0;
  tick();
  EXPECT_EQ(soundOf("/w/f000.wav")->pan(), -6000);  // 300 to the left
  EXPECT_EQ(soundOf("/w/f001.wav")->pan(), 5000);   // 250 to the right
}

TEST_F(ListeningTickTest, PanIsFullAtAndBeyond500) {
  startWith(2);
  form.cursorX = 600;  // (1,1) lies 600 to the left and was never started
  form.cursorY = 0;
  tick();
  EXPECT_EQ(soundOf("/w/f000.wav")->pan(), -10000);
  EXPECT_EQ(soundOf("/w/f000.wav")->status(), 0);
}

TEST_F(ListeningTickTest, ClampsThePositionBeforeAnyDistance) {
  startWith(5);  // 3 columns, 2 rows
  form.cursorX = -1000;
  form.cursorY = 99999;
  tick();
  EXPECT_EQ(form.cursorX, -300);
  EXPECT_EQ(form.cursorY, 850);
  form.cursorX = 5000;
  tick();
  EXPECT_EQ(form.cursorX, 1400);
}

TEST_F(ListeningTickTest, EmptyBoardKeepsThePositionNearTheOrigin) {
  startWith(0);
  form.cursorX = 1000;
  form.cursorY = -1000;
  clearLog();
  tick();
  EXPECT_EQ(form.cursorX, 300);
  EXPECT_EQ(form.cursorY, -300);
  EXPECT_THAT(heldCells(), ElementsAre(Pair(-1, -1), Pair(-1, -1), Pair(-1, -1), Pair(-1, -1)));
}

TEST_F(ListeningTickTest, AFadedFileIsReleasedAndReloadedIdleInTheSameTick) {
  startWith(4);
  form.cursorX = form.cursorY = 0;
  tick();
  ASSERT_EQ(soundOf("/w/f000.wav")->status(), 1);
  const int loads = fake.audio.device->loads;
  form.cursorY = 850;  // 850 from (1,1); every other file is held
  clearLog();
  tick();
  EXPECT_LT(indexOf("volume /w/f000.wav -5000"), indexOf("stop /w/f000.wav"));
  EXPECT_LT(indexOf("stop /w/f000.wav"), indexOf("load /w/f000.wav"));
  EXPECT_EQ(soundOf("/w/f000.wav")->status(), 0);
  EXPECT_EQ(fake.audio.device->loads, loads + 1);
}

TEST_F(ListeningTickTest, VolumeIsSetBeforePanAndBothBeforeTheStart) {
  startWith(1);
  form.cursorX = form.cursorY = 0;
  clearLog();
  tick();
  EXPECT_EQ(fake.log.at(0), "warp 512,384");
  EXPECT_LT(indexOf("volume /w/f000.wav 0"), indexOf("pan /w/f000.wav 0"));
  EXPECT_LT(indexOf("pan /w/f000.wav 0"), indexOf("play /w/f000.wav loop"));
}

TEST_F(ListeningTickTest, SlotsFilledByTheRefillAreRenderedLaterInTheSameTick) {
  startWith(4);
  form.hearCol = {-1, -1, -1, -1};
  form.cursorX = 0;
  form.cursorY = 0;
  tick();
  // Slot 0's refill filled all four; slot 0 itself waits for the next tick.
  EXPECT_EQ(slotSound(0)->status(), 0);
  EXPECT_EQ(slotSound(1)->volume(), -5000);
  tick();
  EXPECT_EQ(slotSound(0)->status(), 1);
}

}  // namespace
}  // namespace tonefield::testing
