/*
 * Feeds key and mouse codes to the form on a four-file board and checks what is spoken, where the
 * listening position ends and how the program closes. Each test places the position or sets an
 * option first, then calls keyDown or mouseDown, and reads the result from the form's fields and
 * the fake platform's log. The files fill cells (1,1), (2,1), (3,1) and (1,2), so (2,2) is the
 * empty cell that the snapping and selection tests rely on.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace platform::input;

class CommandsTest : public BoardFixture {
 protected:
  void SetUp() override { start({"bass.wav", "bell.wav", "cello.wav", "drum.wav"}); }
  // Drops the first announcement, the file count spoken at start-up. It needs at least that one to
  // exist, because erasing from an empty vector is undefined.
  std::vector<std::string> announcedSinceStart() {
    auto texts = fake.process.announcements();
    texts.erase(texts.begin());
    return texts;
  }
  // Columns and rows count from 1 and cells lie 550 apart, so (2,1) becomes x 550, y 0.
  void placeAt(int col, int row) {
    form.cursorX = 550.0 * (col - 1);
    form.cursorY = 550.0 * (row - 1);
  }
};

TEST_F(CommandsTest, LettersAndDigitsFilterWhateverTheModifiers) {
  form.keyDown('B', 0);
  form.keyDown('B', kShiftBit);
  form.keyDown('B', kCtrlBit);
  form.keyDown('7', kAltBit);
  form.keyDown(' ', kCtrlBit);
  EXPECT_THAT(
      announcedSinceStart(),
      ElementsAre("Starting with B, 2 files", "Starting with B, 2 files",
                  "Starting with B, 2 files", "Starting with 7, 0 files", "Showing all, 4 files"));
}

TEST_F(CommandsTest, KeysOutsideTheTableDoNothing) {
  // Strict: F1 (112) would otherwise speak the extra keys' table.
  form.options.strict = true;
  // Away from the origin, a key that wrongly acted would show: a plain Down from here ends on
  // (1,2).
  placeAt(2, 1);
  const struct {
    int key, shift;
  } kIgnored[] = {{kKeyNumpad0 + 5, 0},
                  {kKeyNumpad0, 0},
                  {kKeyUp, kCtrlBit},
                  {kKeyUp, kShiftBit | kCtrlBit},
                  {kKeyDown, kAltBit},
                  {kKeyEnter, kCtrlBit},
                  {kKeyEnter, kShiftBit | kAltBit},
                  {kKeyF1, 0},
                  {'a', 0}};
  for (const auto& k : kIgnored) form.keyDown(k.key, k.shift);
  EXPECT_THAT(announcedSinceStart(), IsEmpty());
  EXPECT_EQ(form.cursorX, 550);
  EXPECT_EQ(form.cursorY, 0);
  EXPECT_EQ(form.extraDamp, 0);
  EXPECT_THAT(form.List2, IsEmpty());
}

TEST_F(CommandsTest, HearingRangeStepsWithinItsBounds) {
  form.keyDown(kKeyUp, kShiftBit);
  EXPECT_EQ(form.extraDamp, 0);
  // Each step is 300, so 13 steps give 3900. The next would give 4200 and is held at 4000; one
  // step back then gives 3700, not 3900.
  for (int i = 0; i < 13; ++i) form.keyDown(kKeyDown, kShiftBit);
  EXPECT_EQ(form.extraDamp, 3900);
  form.keyDown(kKeyDown, kShiftBit);
  EXPECT_EQ(form.extraDamp, 4000);
  form.keyDown(kKeyDown, kShiftBit);
  EXPECT_EQ(form.extraDamp, 4000);
  form.keyDown(kKeyUp, kShiftBit);
  EXPECT_EQ(form.extraDamp, 3700);
}

TEST_F(CommandsTest, ArrowsStepThenSnapToTheNearestFile) {
  // An arrow moves one cell, then the position snaps to the nearest file. Down from (2,1) reaches
  // the empty (2,2), where (2,1) and (1,2) are both 550 away; columns are scanned first, so (1,2)
  // wins. Left from column 1 steps off the board and snaps back.
  const struct {
    const char* name;
    int fromCol, fromRow, key, toCol, toRow;
  } kSteps[] = {
      {"down into the empty cell", 2, 1, kKeyDown, 1, 2},
      {"right from the last of a row", 1, 2, kKeyRight, 1, 2},
      {"left from column 1", 1, 1, kKeyLeft, 1, 1},
      {"up from row 1", 3, 1, kKeyUp, 3, 1},
      {"right onto a file", 1, 1, kKeyRight, 2, 1},
      {"down onto a file", 1, 1, kKeyDown, 1, 2},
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
  form.keyDown(kKeyEnter, 0);
  form.keyDown(kKeyEnter, kShiftBit);
  form.keyDown(kKeyEnter, kShiftBit);
  // The toggled texts end with the number of files still selected; a plain Enter gives no number.
  EXPECT_THAT(announcedSinceStart(),
              ElementsAre("bell selected", "bell removed, 0", "bell selected, 1"));
}

TEST_F(CommandsTest, EnterOnAnEmptyCellSaysNoneSelectedAndStays) {
  // Enter doesn't snap: the position must still be on the empty cell afterwards.
  placeAt(2, 2);
  form.keyDown(kKeyEnter, 0);
  EXPECT_THAT(announcedSinceStart(), ElementsAre("None selected"));
  EXPECT_EQ(form.cursorX, 550);
  EXPECT_EQ(form.cursorY, 550);
}

TEST_F(CommandsTest, EscapeSaysGoodbyeAndEndsWhateverTheModifiers) {
  for (int shift : {0, kShiftBit | kCtrlBit | kAltBit}) {
    // Escape ends the program, so each modifier state needs its own platform and form.
    platform::fake::FakePlatform f;
    Form1 form1(f.seams());
    form1.load();
    form1.keyDown(kKeyEscape, shift);
    EXPECT_EQ(f.process.announcements().back(), "Goodbye");
    EXPECT_EQ(f.log.back(), "end");
    EXPECT_TRUE(form1.programEnded);
  }
}

TEST_F(CommandsTest, EscapeStopsEveryVoiceBeforeTheEndBegins) {
  // Loops heard near the position, and an edge cue's once-play on an effect voice.
  form.options.edgeCue = true;
  placeAt(1, 1);
  // The first tick starts the loops near (1,1); the second, past the left margin, adds the edge
  // cue.
  fake.window.timer(0).fire();
  form.cursorX = -1000;
  fake.window.timer(0).fire();
  std::vector<platform::fake::FakeSound*> playing;
  for (auto& [id, sound] : fake.audio.device->live) {
    if (sound->status() != 0) playing.push_back(sound);
  }
  // Without these two checks the loop below could pass with nothing playing, or with no effect
  // voice among the sounds.
  ASSERT_GE(playing.size(), 2u);
  ASSERT_TRUE(
      std::any_of(playing.begin(), playing.end(), [](auto* s) { return s->path() == "edge cue"; }));

  // Leaves just the entries Escape causes, so the positions compared below all belong to the
  // shutdown.
  clearLog();
  form.keyDown(kKeyEscape, 0);
  // The fake's "end" stands for the window's end, where the clipboard is handed over.
  const long end = indexOf("end");
  for (auto* sound : playing) {
    SCOPED_TRACE(sound->path());
    EXPECT_EQ(sound->status(), 0);
    EXPECT_LT(indexOf("stop " + sound->path()), end);
  }
  EXPECT_EQ(fake.log.back(), "end");
}

TEST_F(CommandsTest, EscapeDuringALayoutStopsThatLayout) {
  // Escape arrives while the layout for 'C' is still running, so keyDown is entered again before
  // the outer call returns. The outer layout must then stop without speaking its file count.
  fake.window.pendingEvents = [&] { form.keyDown(kKeyEscape, 0); };
  form.keyDown('C', 0);
  EXPECT_THAT(announcedSinceStart(), ElementsAre("Goodbye"));
  EXPECT_EQ(fake.log.back(), "end");
}

TEST_F(CommandsTest, ButtonsActAtTheListeningPosition) {
  placeAt(1, 1);
  form.mouseDown(kLeftButton, 0);
  form.mouseDown(kLeftButton, kShiftBit);
  form.mouseDown(kLeftButton, kCtrlBit);
  form.mouseDown(kLeftButton, kShiftBit | kCtrlBit);
  form.mouseDown(kMiddleButton, 0);
  // Five clicks give two announcements: left with Ctrl, left with Shift and Ctrl, and the middle
  // button do nothing.
  EXPECT_THAT(announcedSinceStart(), ElementsAre("bass selected", "bass removed, 0"));
  // The right button snaps with each of these modifiers; from the empty (2,2) the tie goes to
  // (1,2), at x 0 and y 550.
  for (int shift : {0, kShiftBit, kCtrlBit}) {
    placeAt(2, 2);
    form.mouseDown(kRightButton, shift);
    EXPECT_EQ(form.cursorX, 0);
    EXPECT_EQ(form.cursorY, 550);
  }
}

TEST_F(CommandsTest, RightThenLeftClickSelectsAFile) {
  // The nearest cell is the empty (2,2), about 292 away, while the nearest file is bell at (2,1),
  // about 335 away. The right click has to snap onto bell before the left click can select it.
  form.cursorX = 700;
  form.cursorY = 300;
  form.mouseDown(kRightButton, 0);
  form.mouseDown(kLeftButton, 0);
  EXPECT_THAT(announcedSinceStart(), ElementsAre("bell selected"));
}

}  // namespace
}  // namespace tonefield::testing
