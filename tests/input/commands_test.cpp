#include <gmock/gmock.h>

#include "board_fixture.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

class CommandsTest : public BoardFixture {
 protected:
  void SetUp() override { start({"bass.wav", "bell.wav", "cello.wav", "drum.wav"}); }
  std::vector<std::string> announcedSinceStart() {
    auto texts = fake.process.announcements();
    texts.erase(texts.begin());
    return texts;
  }
  void placeAt(int col, int row) {
    form.cursorX = 550.0 * (col - 1);
    form.cursorY = 550.0 * (row - 1);
  }
};

TEST_F(CommandsTest, LettersAndDigitsFilterWhateverTheModifiers) {
  form.keyDown('B', 0);
  form.keyDown('B', kShift);
  form.keyDown('B', kCtrl);
  form.keyDown('7', kAlt);
  form.keyDown(' ', kCtrl);
  EXPECT_THAT(
      announcedSinceStart(),
      ElementsAre("Starting with B, 2 files", "Starting with B, 2 files",
                  "Starting with B, 2 files", "Starting with 7, 0 files", "Showing all, 4 files"));
}

TEST_F(CommandsTest, KeysOutsideTheTableDoNothing) {
  // Strict: F1 (112) would otherwise speak the extra keys' table.
  form.options.strict = true;
  placeAt(2, 1);
  const struct {
    int key, shift;
  } kIgnored[] = {{101, 0},   {96, 0},     {38, kCtrl},         {38, kShift | kCtrl},
                  {40, kAlt}, {13, kCtrl}, {13, kShift | kAlt}, {112, 0},
                  {'a', 0}};
  for (const auto& k : kIgnored) form.keyDown(k.key, k.shift);
  EXPECT_THAT(announcedSinceStart(), IsEmpty());
  EXPECT_EQ(form.cursorX, 550);
  EXPECT_EQ(form.cursorY, 0);
  EXPECT_EQ(form.extraDamp, 0);
  EXPECT_THAT(form.List2, IsEmpty());
}

TEST_F(CommandsTest, HearingRangeStepsWithinItsBounds) {
  form.keyDown(38, kShift);
  EXPECT_EQ(form.extraDamp, 0);
  for (int i = 0; i < 13; ++i) form.keyDown(40, kShift);
  EXPECT_EQ(form.extraDamp, 3900);
  form.keyDown(40, kShift);
  EXPECT_EQ(form.extraDamp, 4000);
  form.keyDown(40, kShift);
  EXPECT_EQ(form.extraDamp, 4000);
  form.keyDown(38, kShift);
  EXPECT_EQ(form.extraDamp, 3700);
}

TEST_F(CommandsTest, ArrowsStepThenSnapToTheNearestFile) {
  const struct {
    const char* name;
    int fromCol, fromRow, key, toCol, toRow;
  } kSteps[] = {
      {"down into the empty cell", 2, 1, 40, 1, 2},
      {"right from the last of a row", 1, 2, 39, 1, 2},
      {"left from column 1", 1, 1, 37, 1, 1},
      {"up from row 1", 3, 1, 38, 3, 1},
      {"right onto a file", 1, 1, 39, 2, 1},
      {"down onto a file", 1, 1, 40, 1, 2},
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(s.name);
    placeAt(s.fromCol, s.fromRow);
    form.keyDown(s.key, 0);
    EXPECT_EQ(form.cursorX, 550.0 * (s.toCol - 1));
    EXPECT_EQ(form.cursorY, 550.0 * (s.toRow - 1));
  }
}

TEST_F(CommandsTest, EnterSelectsAndShiftEnterToggles) {
  placeAt(2, 1);
  form.keyDown(13, 0);
  form.keyDown(13, kShift);
  form.keyDown(13, kShift);
  EXPECT_THAT(announcedSinceStart(),
              ElementsAre("bell selected", "bell removed, 0", "bell selected, 1"));
}

TEST_F(CommandsTest, EnterOnAnEmptyCellSaysNoneSelectedAndStays) {
  placeAt(2, 2);
  form.keyDown(13, 0);
  EXPECT_THAT(announcedSinceStart(), ElementsAre("None selected"));
  EXPECT_EQ(form.cursorX, 550);
  EXPECT_EQ(form.cursorY, 550);
}

TEST_F(CommandsTest, EscapeSaysGoodbyeAndEndsWhateverTheModifiers) {
  for (int shift : {0, kShift | kCtrl | kAlt}) {
    platform::fake::FakePlatform f;
    Form1 form1(f.seams());
    form1.load();
    form1.keyDown(27, shift);
    EXPECT_EQ(f.process.announcements().back(), "Goodbye");
    EXPECT_EQ(f.log.back(), "end");
    EXPECT_TRUE(form1.programEnded);
  }
}

TEST_F(CommandsTest, EscapeDuringALayoutStopsThatLayout) {
  fake.window.pendingEvents = [&] { form.keyDown(27, 0); };
  form.keyDown('C', 0);
  EXPECT_THAT(announcedSinceStart(), ElementsAre("Goodbye"));
  EXPECT_EQ(fake.log.back(), "end");
}

TEST_F(CommandsTest, ButtonsActAtTheListeningPosition) {
  placeAt(1, 1);
  form.mouseDown(1, 0);
  form.mouseDown(1, kShift);
  form.mouseDown(1, kCtrl);
  form.mouseDown(1, kShift | kCtrl);
  form.mouseDown(4, 0);
  EXPECT_THAT(announcedSinceStart(), ElementsAre("bass selected", "bass removed, 0"));
  for (int shift : {0, kShift, kCtrl}) {
    placeAt(2, 2);
    form.mouseDown(2, shift);
    EXPECT_EQ(form.cursorX, 0);
    EXPECT_EQ(form.cursorY, 550);
  }
}

TEST_F(CommandsTest, RightThenLeftClickSelectsAFile) {
  form.cursorX = 700;
  form.cursorY = 300;
  form.mouseDown(2, 0);
  form.mouseDown(1, 0);
  EXPECT_THAT(announcedSinceStart(), ElementsAre("bell selected"));
}

}  // namespace
}  // namespace tonefield::testing
