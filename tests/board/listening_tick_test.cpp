#include <gmock/gmock.h>

#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using namespace platform::input;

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

struct WalkCase {
  const char* name;
  int stepMs;  // time between two arrow presses
  int steps;   // presses in each direction
};
constexpr WalkCase kWalks[] = {
    {"40 ms, 6", 40, 6},   {"60 ms, 6", 60, 6},   {"40 ms, 12", 40, 12},
    {"25 ms, 12", 25, 12}, {"100 ms, 3", 100, 3},
};

TEST_F(ListeningTickTest, AFastWalkNeverLeavesTheRestingFileUnheard) {
  // Arrow presses come faster than ticks: files become the nearest free one
  // for a moment and are loaded, then are passed before they are heard. The
  // walks follow one another on one board, as a hand makes them.
  startWith(100);
  long now = 0, nextTick = kTimer1IntervalMs;
  auto runUntil = [&](long t) {
    for (; nextTick <= t; nextTick += kTimer1IntervalMs) tick();
    now = t;
  };
  for (const auto& walk : kWalks) {
    SCOPED_TRACE(walk.name);
    for (int key : {kKeyRight, kKeyLeft, kKeyDown, kKeyUp, kKeyLeft, kKeyDown}) {
      for (int i = 0; i < walk.steps; ++i) {
        runUntil(now + walk.stepMs);
        form.keyDown(key, 0);
      }
    }
    runUntil(now + 3 * kTimer1IntervalMs);  // rest
    const CellRef here = form.nearestfile();
    ASSERT_EQ(form.cursorX, form.cellX(here.col, here.row));
    ASSERT_EQ(form.cursorY, form.cellY(here.col, here.row));
    platform::fake::FakeSound* heard = soundOf(form.cellPath(here.col, here.row));
    ASSERT_NE(heard, nullptr) << "the file under the position is not loaded";
    EXPECT_EQ(heard->status(), 1);
    EXPECT_EQ(heard->volume(), 0);
    EXPECT_EQ(heard->pan(), 0);
  }
}

TEST_F(ListeningTickTest, AnUnheardSlotGivesWayToANearerFreeFile) {
  startWith(30);  // 6 by 5; the start loads (3,3), (3,4), (4,3), (4,4), all idle
  // Before any tick, onto (1,5): far from all four, on a file no slot holds.
  form.cursorX = form.cellX(1, 5);
  form.cursorY = form.cellY(1, 5);
  const int loads = fake.audio.device->loads;
  clearLog();
  tick();
  EXPECT_LT(indexOf("volume /w/f014.wav -5000"), indexOf("load /w/f024.wav"));
  EXPECT_EQ(heldCells()[0], std::make_pair(1, 5));
  tick();
  EXPECT_EQ(soundOf("/w/f024.wav")->status(), 1);
  EXPECT_EQ(soundOf("/w/f024.wav")->volume(), 0);
  // The four nearest files are held now, and stay so.
  const auto settled = heldCells();
  const int settledLoads = fake.audio.device->loads;
  EXPECT_EQ(settledLoads - loads, 4);
  for (int i = 0; i < 200; ++i) tick();
  EXPECT_EQ(heldCells(), settled);
  EXPECT_EQ(fake.audio.device->loads, settledLoads);
}

TEST_F(ListeningTickTest, AStillPositionKeepsItsSlotsAndAMoveLetsThemGiveWay) {
  startWith(30);
  // At the start the four idle slots are the nearest files; ticks that see the same
  // position and cells keep them.
  for (int i = 0; i < 20; ++i) tick();
  const auto start = heldCells();
  const int loads = fake.audio.device->loads;
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_EQ(heldCells(), start);
  EXPECT_EQ(fake.audio.device->loads, loads);
  // Then onto (1,5), far from all four: the next tick finds the free file nearer.
  form.cursorX = form.cellX(1, 5);
  form.cursorY = form.cellY(1, 5);
  tick();
  EXPECT_EQ(heldCells()[0], std::make_pair(1, 5));
}

TEST_F(ListeningTickTest, AnUnheardSlotStaysWhenNoFreeFileIsNearer) {
  struct Case {
    const char* name;
    int files;
    double x, y;
  };
  // Four files or fewer: every file is held. Nine files at the start: the
  // free files lie as far as the idle ones (869), not nearer.
  constexpr Case kCases[] = {
      {"4 files, bottom right corner", 4, 1400, 850},
      {"3 files, bottom right corner", 3, 850, 850},
      {"9 files at the start", 9, 825, 825},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::fake::FakePlatform f;
    Form1 form1(f.seams());
    f.window.files["/w"] = numberedNames(c.files);
    form1.load();
    form1.cursorX = c.x;
    form1.cursorY = c.y;
    f.window.timer(0).fire();
    const auto held = form1.hearCol;
    const int loads = f.audio.device->loads;
    for (int i = 0; i < 100; ++i) f.window.timer(0).fire();
    EXPECT_EQ(form1.hearCol, held);
    EXPECT_EQ(f.audio.device->loads, loads);
  }
}

}  // namespace
}  // namespace tonefield::testing
