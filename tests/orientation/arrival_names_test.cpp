// Names on arrival: said after each kind of move, each newer one stopping the
// older one still speaking.
#include <functional>

#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

using namespace platform::input;

class ArrivalNamesTest : public BoardFixture {
 protected:
  void press(int key, int shift = 0) { form.keyDown(key, shift); }
  // Needs at least one announcement, since back() on an empty vector is undefined.
  std::string lastSpoken() const { return fake.process.announcements().back(); }
};

// 9 files, cells row by row: (1,1) bd_01, (2,1) bd_02, (3,1) hat, (4,1) kick
// a, (1,2) kick b, (2,2) snare a, (3,2) snare b, (4,2) tom, (1,3) zap.
const std::vector<std::string> kNine = {"bd_01.wav",   "bd_02.wav",  "hat.wav",
                                        "kick a.wav",  "kick b.wav", "snare a.wav",
                                        "snare b.wav", "tom.wav",    "zap.wav"};

// The text in said is the complete announcement, so search results carry their match counts as
// well as the name.
struct MoveCase {
  const char* name;
  std::function<void()> move;
  const char* said;
};

TEST_F(ArrivalNamesTest, EachMoveSaysTheNameAndStopsTheOlderOne) {
  form.options.speakSteps = true;
  start(kNine);
  form.cursorX = 0;
  form.cursorY = 0;
  // The moves run in sequence, each from where the last one ended, so their order matters. From
  // (1,1) Right reaches bd_02; Ctrl+Right then goes five columns on, past the edge, and snaps back
  // to kick a at (4,1). The right button at (1200, 500) finds snare b, whose cell lies at (1100,
  // 550).
  const MoveCase moves[] = {
      {"arrow", [this] { press(kKeyRight); }, "bd_02"},
      {"Ctrl+arrow", [this] { press(kKeyRight, kCtrlBit); }, "kick a"},
      {"Home", [this] { press(kKeyHome); }, "bd_01"},
      {"End", [this] { press(kKeyEnd); }, "zap"},
      {"Page Up", [this] { press(kKeyPageUp); }, "bd_01"},
      {"Page Down", [this] { press(kKeyPageDown); }, "zap"},
      {"right button",
       [this] {
         form.cursorX = 1200;
         form.cursorY = 500;
         form.mouseDown(kRightButton, 0);
       },
       "snare b"},
      {"search",
       [this] {
         press(kKeySlash);
         press('S');
         press(kKeyEnter);
       },
       "2 matches, snare a"},
      {"next match", [this] { press(kKeyPeriod); }, "snare b, 2 of 2"},
      {"previous match", [this] { press(kKeyComma); }, "snare a, 1 of 2"},
  };
  // Zero stands for no speech yet, so the first move has no older name to check.
  platform::ProcessToken older = 0;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    clearLog();
    m.move();
    EXPECT_EQ(lastSpoken(), m.said);
    const platform::ProcessToken newer = form.arrivalSpeech;
    ASSERT_NE(newer, 0u);
    EXPECT_TRUE(fake.process.running(newer));
    if (older != 0) {
      // The older name was stopped before the newer one started.
      EXPECT_FALSE(fake.process.running(older));
      const long stop = indexOf("stop process " + std::to_string(older));
      // The newest start must be the last entry, so a stop found before it came first.
      EXPECT_EQ(fake.log.back().rfind("start ", 0), 0u);
      EXPECT_LT(stop, static_cast<long>(fake.log.size()) - 1);
    }
    older = newer;
  }
}

TEST_F(ArrivalNamesTest, AnOlderNameThatEndedIsNotStopped) {
  form.options.speakSteps = true;
  start(kNine);
  press(kKeyHome);
  // Emptying the running set stands in for a voice that finished by itself; the next move must
  // then log its start and no stop.
  fake.process.runningTokens.clear();  // it has finished speaking
  clearLog();
  press(kKeyRight);
  ASSERT_EQ(fake.log.size(), 1u);
  EXPECT_EQ(lastSpoken(), "bd_02");
}

TEST_F(ArrivalNamesTest, F9SwitchesThemAndTheyAreOffByDefault) {
  start(kNine);
  press(kKeyHome);
  clearLog();
  press(kKeyRight);
  // An empty log rules out a stop as well as a start.
  EXPECT_EQ(fake.log, platform::fake::Log{});
  press(kKeyF9);
  EXPECT_EQ(lastSpoken(), "Names on");
  press(kKeyRight);
  // The silent step above did move, from bd_01 to bd_02, so this one arrives at hat.
  EXPECT_EQ(lastSpoken(), "hat");
  // Kept before F9 is pressed, so that the check below asks about the name that was being spoken
  // and not a later token.
  const platform::ProcessToken speaking = form.arrivalSpeech;
  press(kKeyF9);
  EXPECT_EQ(lastSpoken(), "Names off");
  EXPECT_FALSE(fake.process.running(speaking));  // turning them off silences the last
  clearLog();
  press(kKeyLeft);
  // The right button's snap is an arrival too and must stay as silent as the arrow.
  form.mouseDown(kRightButton, 0);
  EXPECT_EQ(fake.log, platform::fake::Log{});
}

}  // namespace
}  // namespace tonefield::testing
