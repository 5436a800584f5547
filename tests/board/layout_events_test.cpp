// Events that arrive while a layout lets window events run wait for its end.
#include <gmock/gmock.h>

#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;
using namespace platform::input;

// 29 names from a, 7 from t, 4 from k.
std::vector<std::string> mixedNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 29; ++i) names.push_back("a" + std::to_string(100 + i) + ".wav");
  for (int i = 0; i < 7; ++i) names.push_back("t" + std::to_string(i) + ".wav");
  for (int i = 0; i < 4; ++i) names.push_back("k" + std::to_string(i) + ".wav");
  return names;
}

class LayoutEventsTest : public BoardFixture {
 protected:
  void SetUp() override { start(mixedNames()); }
  // The announcements since the last time this was asked.
  std::vector<std::string> said() {
    auto all = fake.process.announcements();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }
  // Every held slot plays the file of its own cell, and every file heard
  // along a walk over the board lies on the board.
  void expectSlotsOnTheBoard() {
    for (int s = 0; s < kHearingSlots; ++s) {
      if (form.hearCol[s] == -1) continue;
      EXPECT_EQ(form.voiceFile[s], form.cellPath(form.hearCol[s], form.hearRow[s])) << "slot " << s;
    }
    for (int c = 1; c <= form.lastCol; ++c) {
      for (int r = 1; r <= form.lastRow; ++r) {
        form.cursorX = form.cellX(c, r);
        form.cursorY = form.cellY(c, r);
        for (int t = 0; t < 3; ++t) fake.window.timer(0).fire();
        for (int s = 0; s < kHearingSlots; ++s) {
          if (form.hearCol[s] == -1) continue;
          EXPECT_EQ(form.voiceFile[s], form.cellPath(form.hearCol[s], form.hearRow[s]));
          if (slotSound(s) && slotSound(s)->status() != 0) {
            EXPECT_FALSE(form.cellPath(form.hearCol[s], form.hearRow[s]).empty());
          }
        }
      }
    }
  }
  // F4's filter and count, which the last layout must have announced.
  std::string boardAsF4Says() {
    form.keyDown(kKeyF4, 0);
    const std::string f4 = fake.process.announcements().back();
    said();
    return f4.substr(0, f4.rfind(','));
  }

 private:
  std::size_t seen_ = 0;
};

TEST_F(LayoutEventsTest, LettersTypedDuringALayoutLayOutAfterIt) {
  said();
  fake.window.pendingEvents = [&] { form.keyDown('K', 0); };
  form.keyDown('T', 0);
  EXPECT_THAT(said(), ElementsAre("Starting with T, 7 files", "Starting with K, 4 files"));
  EXPECT_EQ(boardAsF4Says(), "Starting with K, 4 files");
  EXPECT_EQ(form.cellName(1, 1), "k0.wav");
  expectSlotsOnTheBoard();

  // Two at once, and a step and a pick among them, in the order they came.
  fake.window.pendingEvents = [&] {
    form.keyDown('A', 0);
    form.keyDown(kKeyRight, 0);
    form.keyDown(kKeyEnter, 0);
    form.keyDown('T', 0);
  };
  form.keyDown(' ', 0);
  EXPECT_THAT(said(), ElementsAre("Showing all, 40 files", "Starting with A, 29 files",
                                  "a115 selected", "Starting with T, 7 files"));
  EXPECT_EQ(boardAsF4Says(), "Starting with T, 7 files");
  expectSlotsOnTheBoard();
}

TEST_F(LayoutEventsTest, F5AndPointerMovesWaitForTheLayout) {
  said();
  fake.window.pendingEvents = [&] {
    form.mouseMove(100, 100);
    form.keyDown(kKeyF5, 0);
  };
  form.keyDown('K', 0);
  // Without a sound reader F5 keeps name order and counts the board it finds.
  EXPECT_THAT(said(), ElementsAre("Starting with K, 4 files", "Arranged by name, 4 files"));
  EXPECT_EQ(boardAsF4Says(), "Starting with K, 4 files");
  expectSlotsOnTheBoard();
}

TEST_F(LayoutEventsTest, EscapeDuringALayoutEndsAtOnceAndDropsTheRest) {
  said();
  fake.window.pendingEvents = [&] {
    form.keyDown('K', 0);
    form.keyDown(kKeyEscape, 0);
  };
  form.keyDown('T', 0);
  EXPECT_THAT(said(), ElementsAre("Goodbye"));
  EXPECT_TRUE(form.deferredEvents.empty());
}

}  // namespace
}  // namespace tonefield::testing
