/*
 * Places the cursor on a small board of fake files, presses a key and compares the words it
 * speaks. Cells lie 550 apart with (1,1) at the origin, so the expected texts follow from plain
 * geometry. Tab, the selection and the filter answer from the form's state at once, but F2 tells
 * of voices, which change only when the fake timer fires. A test therefore starts the board, moves
 * the cursor, ticks where sound matters, and presses the key last.
 */
#include <algorithm>

#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

using namespace platform::input;

class SpokenKeysTest : public BoardFixture {
 protected:
  void press(int key, int shift = 0) { form.keyDown(key, shift); }
  void tick() { fake.window.timer(0).fire(); }
  std::string lastSpoken() const {
    // Gives an empty text when nothing has been spoken yet, so a test that expects words fails on
    // the comparison.
    const auto texts = fake.process.announcements();
    return texts.empty() ? std::string() : texts.back();
  }
  // Speaks key and returns the one text it gave.
  std::string say(int key) {
    // The count before and after shows that the key spoke exactly once; a silent key would
    // otherwise pass on an older text.
    const std::size_t before = fake.process.announcements().size();
    press(key);
    EXPECT_EQ(fake.process.announcements().size(), before + 1);
    return lastSpoken();
  }
};

// Four files in cells (1,1) "drum", (2,1) "hat", (3,1) "kick, soft", (1,2) "snare".
const std::vector<std::string> kFour = {"drum.wav", "hat.wav", "kick, soft.wav", "snare.wav"};

struct HereCase {
  double x, y;
  const char* text;
};
// Distances run straight from the cursor to the cell, also from outside the board: (-300, -300) is
// 424.26 from the origin, said as 424.
constexpr HereCase kHere[] = {
    {0, 0, "drum, column 1 row 1, 0 away"},
    {1100, 0, "kick, soft, column 3 row 1, 0 away"},
    // The start of a four-file board, the empty cell (2,2): (1,2) and (2,1)
    // both lie 550 away and column 1 wins.
    {550, 550, "snare, column 1 row 2, 550 away"},
    // 120.4 away: the fraction is dropped, as in every search.
    {1100 + 120, 11, "kick, soft, column 3 row 1, 120 away"},
    {-300, -300, "drum, column 1 row 1, 424 away"},
};

TEST_F(SpokenKeysTest, TabNamesTheNearestFileItsCellAndDistance) {
  start(kFour);
  for (const auto& c : kHere) {
    SCOPED_TRACE(c.text);
    form.cursorX = c.x;
    form.cursorY = c.y;
    EXPECT_EQ(say(kKeyTab), c.text);
  }
}

TEST_F(SpokenKeysTest, TabOnAnEmptyBoardSaysNothingHere) {
  start(kFour);
  // No file starts with Q, so this filter leaves the board empty.
  press('Q');
  EXPECT_EQ(say(kKeyTab), "Nothing here");
}

struct PlayingCase {
  const char* name;
  double x, y;
  const char* text;
};
// Names go by horizontal offset from the cursor, and distance decides only between equal offsets.
// At (0, 200) drum and snare are both straight ahead, 200 and 350 away; at (0, 400) they are 400
// and 150 away and swap. A file 400 away still plays, while one 550 away does not, so (1100, 0)
// gives just "kick, soft", a single name with a comma in it.
constexpr PlayingCase kPlaying[] = {
    {"left to right", 275, 0, "Playing drum, hat"},
    {"right of both", 700, 0, "Playing hat, kick, soft"},
    {"same offset: nearer first", 0, 200, "Playing drum, snare"},
    {"same offset: nearer first, below", 0, 400, "Playing snare, drum"},
    {"on one cell", 1100, 0, "Playing kick, soft"},
};

TEST_F(SpokenKeysTest, F2NamesThePlayingFilesLeftToRightLoudestFirstOnATie) {
  start(kFour);
  for (const auto& c : kPlaying) {
    SCOPED_TRACE(c.name);
    form.cursorX = c.x;
    form.cursorY = c.y;
    // Two ticks: one starts the voices now in range, one stops those out of it.
    tick();
    tick();
    EXPECT_EQ(say(kKeyF2), c.text);
  }
}

TEST_F(SpokenKeysTest, F2OnAnExactTieGoesBySlot) {
  start(kFour);
  // Drum and snare now have the same offset, 0, and the same distance, 275, which leaves the slot
  // number to decide.
  form.cursorX = 0;
  form.cursorY = 275;
  tick();
  // Slots were filled from (550, 550): slot 0 holds snare (1,2), then drum.
  const auto slotOf = [&](int col, int row) {
    for (int s = 0; s < kHearingSlots; ++s) {
      if (form.hearCol[s] == col && form.hearRow[s] == row) return s;
    }
    return -1;
  };
  // The expected order is read from the slots, lower one first, so the test does not depend on
  // which file was given which slot.
  const std::string first = slotOf(1, 1) < slotOf(1, 2) ? "drum" : "snare";
  const std::string second = first == "drum" ? "snare" : "drum";
  EXPECT_EQ(say(kKeyF2), "Playing " + first + ", " + second);
}

TEST_F(SpokenKeysTest, F2WithNothingHeardSaysNothingPlaying) {
  start(kFour);
  // Before the first tick every voice is idle.
  EXPECT_EQ(say(kKeyF2), "Nothing playing");
  press('Q');
  tick();
  EXPECT_EQ(say(kKeyF2), "Nothing playing");
}

TEST_F(SpokenKeysTest, F3NamesTheSelectionInPickOrder) {
  start(kFour);
  EXPECT_EQ(say(kKeyF3), "None selected");
  // The picks run right to left and then down, against the board's order, so the text can only
  // come from the order of picking.
  form.cursorX = 1100;
  form.cursorY = 0;
  press(kKeyEnter);
  form.cursorX = 0;
  press(kKeyEnter, kShiftBit);
  form.cursorY = 550;
  press(kKeyEnter, kShiftBit);
  EXPECT_EQ(say(kKeyF3), "3 selected: kick, soft, drum, snare");
  // A file picked under another filter keeps its name.
  press('S');
  EXPECT_EQ(say(kKeyF3), "3 selected: kick, soft, drum, snare");
  // Snare is the one file on the board under S and so the nearest wherever the cursor is;
  // Shift+Enter on a picked file takes it out.
  press(kKeyEnter, kShiftBit);  // takes snare out
  EXPECT_EQ(say(kKeyF3), "2 selected: kick, soft, drum");
}

TEST_F(SpokenKeysTest, F4GivesTheFilterTheCountAndTheUsedSize) {
  // 29 numbered names and three with B make 32. A square of 5 by 5 holds 25, so 6 by 6 is needed,
  // and its sixth row has two files.
  std::vector<std::string> names = numberedNames(29);
  for (const char* b : {"bass.wav", "bell.wav", "bongo.wav"}) names.push_back(b);
  start(names);
  EXPECT_EQ(say(kKeyF4), "Showing all, 32 files, 6 by 6");
  press('B');
  EXPECT_EQ(say(kKeyF4), "Starting with B, 3 files, 2 by 2");
  press('7');
  EXPECT_EQ(say(kKeyF4), "Starting with 7, 0 files, 0 by 0");
  press(kKeySpace);
  EXPECT_EQ(say(kKeyF4), "Showing all, 32 files, 6 by 6");
}

TEST_F(SpokenKeysTest, F4CountsTheColumnsAndRowsThatHoldFiles) {
  startWith(5);  // a 3 x 3 square with rows of 3 and 2
  EXPECT_EQ(say(kKeyF4), "Showing all, 5 files, 3 by 2");
}

TEST_F(SpokenKeysTest, F4OnAnEmptyFolder) {
  start({});
  EXPECT_EQ(say(kKeyF4), "Showing all, 0 files, 0 by 0");
  EXPECT_EQ(say(kKeyTab), "Nothing here");
}

TEST_F(SpokenKeysTest, F1SpeaksTheKeyTableAndASecondPressStopsIt) {
  start(kFour);
  press(kKeyF1);
  ASSERT_EQ(fake.process.runningTokens.size(), 1u);
  const std::string table = lastSpoken();
  for (const char* key : {"Tab", "F1", "F2", "F3", "F4", "F7", "F8", "Escape"}) {
    EXPECT_NE(table.find(key), std::string::npos) << key;
  }
  // This count is also the number of the table's process, as the log line below confirms.
  const std::size_t started = fake.process.started.size();
  press(kKeyF1);
  EXPECT_TRUE(fake.process.runningTokens.empty());
  EXPECT_EQ(fake.process.started.size(), started);
  EXPECT_EQ(fake.log.back(), "stop process " + std::to_string(started));
  // Once it is silent, F1 speaks the table again; so it does after it ended.
  press(kKeyF1);
  EXPECT_EQ(fake.process.started.size(), started + 1);
  // Acts as if the table had been spoken to its end, so the next press starts it again and does
  // not try to stop it.
  fake.process.runningTokens.clear();
  press(kKeyF1);
  EXPECT_EQ(fake.process.started.size(), started + 2);
}

TEST_F(SpokenKeysTest, F1ThatCannotStartVoxletSaysSoInTheLog) {
  start(kFour);
  // With the start refused, no process may be left as running, or the next F1 would try to stop
  // it. The text that went unheard goes into the log line.
  fake.process.fail = true;
  press(kKeyF1);
  EXPECT_TRUE(fake.process.runningTokens.empty());
  ASSERT_FALSE(fake.logger.lines.empty());
  EXPECT_EQ(fake.logger.lines.back().rfind("cannot start /", 0), 0u) << fake.logger.lines.back();
  EXPECT_NE(fake.logger.lines.back().find("; not spoken: "), std::string::npos);
}

TEST_F(SpokenKeysTest, ModifiersAndStrictTurnTheKeysOff) {
  form.options.strict = true;
  start(kFour);
  clearLog();
  for (int key : {kKeyTab, kKeyF1, kKeyF2, kKeyF3, kKeyF4, kKeyF7, kKeyF8}) press(key);
  form.options.strict = false;
  for (int key : {kKeyTab, kKeyF1, kKeyF2, kKeyF3, kKeyF4, kKeyF7, kKeyF8}) press(key, kShiftBit);
  // An untouched log means that nothing was spoken or stopped; the two options show that F7 and F8
  // switched nothing either.
  EXPECT_EQ(fake.log, platform::fake::Log{});
  EXPECT_FALSE(form.options.steadyPointer);
  EXPECT_FALSE(form.options.edgeCue);
}

}  // namespace
}  // namespace tonefield::testing
