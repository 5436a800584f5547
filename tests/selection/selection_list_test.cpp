/*
 * Drives selectnearest and togglenearest on a small board and compares three results: the spoken
 * text, List2 and the file drop on the fake clipboard. The position is first put on a cell with
 * at, the call acts on what lies there, and announced and clipboardFiles read back the outcome.
 * The last test builds a fresh form per name instead, since it varies an option and the name on
 * the cell.
 */
#include <gmock/gmock.h>

#include "board_fixture.h"
#include "platform/dropfiles.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SelectionListTest : public BoardFixture {
 protected:
  void SetUp() override { start({"a.wav", "b.wav", "c.wav", "drum.wav"}); }
  // Cells lie 550 apart and count from 1, so at(3, 1) is x 1100, y 0. The four files fill row 1
  // with a, b, c and put drum at column 1, row 2; column 2, row 2 is empty.
  void at(int col, int row) {
    form.cursorX = 550.0 * (col - 1);
    form.cursorY = 550.0 * (row - 1);
  }
  // Leaves out the first announcement, which comes from loading the board. There must be at least
  // one, as erase needs an element.
  std::vector<std::string> announced() {
    auto texts = fake.process.announcements();
    texts.erase(texts.begin());
    return texts;
  }
  // No drop and a drop without names both give an empty list here, so a test that must tell them
  // apart also looks at has_value.
  std::vector<std::string> clipboardFiles() {
    return fake.clipboard.drop ? platform::readDropFiles(*fake.clipboard.drop)
                               : std::vector<std::string>{};
  }
};

TEST_F(SelectionListTest, SelectThenEmptyCellEmptiesListAndClipboard) {
  at(1, 1);
  form.selectnearest();
  EXPECT_THAT(clipboardFiles(), ElementsAre("/w/a.wav"));
  at(2, 2);
  form.selectnearest();
  EXPECT_THAT(announced(), ElementsAre("a selected", "None selected"));
  EXPECT_THAT(form.List2, IsEmpty());
  EXPECT_FALSE(fake.clipboard.drop.has_value());
  EXPECT_EQ(fake.log.back(), "clipboard clear");
}

TEST_F(SelectionListTest, SelectTwiceHoldsTheFileOnce) {
  at(1, 2);
  form.selectnearest();
  form.selectnearest();
  EXPECT_THAT(announced(), ElementsAre("drum selected", "drum selected"));
  EXPECT_THAT(form.List2, ElementsAre("/w/drum.wav"));
}

// Removing the last file still exports, which leaves a drop with no names. Selecting an empty
// cell, in contrast, leaves no drop at all.
TEST_F(SelectionListTest, ToggleTwiceExportsAnEmptyDrop) {
  at(1, 2);
  form.togglenearest();
  form.togglenearest();
  EXPECT_THAT(announced(), ElementsAre("drum selected, 1", "drum removed, 0"));
  ASSERT_TRUE(fake.clipboard.drop.has_value());
  EXPECT_THAT(clipboardFiles(), IsEmpty());
}

TEST_F(SelectionListTest, ToggleRemovesFromTheMiddleKeepingOrder) {
  for (int col : {1, 2, 3}) {
    at(col, 1);
    form.togglenearest();
  }
  at(2, 1);
  form.togglenearest();
  EXPECT_EQ(announced().back(), "b removed, 2");
  EXPECT_THAT(form.List2, ElementsAre("/w/a.wav", "/w/c.wav"));
  EXPECT_THAT(clipboardFiles(), ElementsAre("/w/a.wav", "/w/c.wav"));
}

TEST_F(SelectionListTest, ToggleOnAnEmptyCellTouchesNothing) {
  at(1, 1);
  form.togglenearest();
  at(2, 1);
  form.togglenearest();
  const auto drop = fake.clipboard.drop;
  at(2, 2);
  form.togglenearest();
  EXPECT_EQ(announced().back(), "None selected");
  EXPECT_EQ(form.List2.size(), 2u);
  EXPECT_EQ(fake.clipboard.drop, drop);
}

// The filter moves drum to the first cell, and the space key brings back the full board with drum
// at column 1, row 2. The second toggle removes it, so the selection goes by path and not by cell.
TEST_F(SelectionListTest, ASelectionSurvivesAFilterAndIsRemovedFromTheFullBoard) {
  form.keyDown('D', 0);
  at(1, 1);
  form.togglenearest();
  form.keyDown(' ', 0);
  at(1, 2);
  form.togglenearest();
  EXPECT_EQ(announced().back(), "drum removed, 0");
}

// The log is cleared first because indexOf finds the earliest equal entry, which must belong to
// this toggle.
TEST_F(SelectionListTest, ChangesAreAnnouncedBeforeTheyAreExported) {
  at(1, 1);
  clearLog();
  form.togglenearest();
  EXPECT_LT(indexOf("start /w/voxlet 100,2,a selected, 1"), indexOf("clipboard clear"));
  EXPECT_LT(indexOf("clipboard clear"), indexOf("clipboard drop 1 files"));
}

TEST_F(SelectionListTest, FarFromEveryCellSaysNoneSelected) {
  form.cursorX = form.cursorY = -20000;
  form.selectnearest();
  form.togglenearest();
  EXPECT_THAT(announced(), ElementsAre("None selected", "None selected"));
}

// Without allFormats the last four characters go, so "kick.flac" is spoken as "kick."; with it the
// name is cut at its last dot, so "v1.2.aiff" keeps "v1.2".
TEST(SpokenNameTest, EveryFormatLosesItsWholeExtension) {
  struct Case {
    bool allFormats;
    const char* name;
    const char* spoken;
  };
  const Case cases[] = {
      {false, "kick.wav", "kick"}, {false, "kick.flac", "kick."}, {true, "kick.wav", "kick"},
      {true, "kick.flac", "kick"}, {true, "take 2.au", "take 2"}, {true, "v1.2.aiff", "v1.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::fake::FakePlatform f;
    Form1 form1(f.seams());
    form1.options.allFormats = c.allFormats;
    f.window.files["/w"] = {"other.wav"};
    form1.load();
    // The cell is overwritten after loading, so the name under test need not pass the folder
    // listing.
    form1.cellPath(1, 1) = std::string("/w/") + c.name;
    form1.cellName(1, 1) = c.name;
    form1.selectnearest();
    EXPECT_EQ(f.process.announcements().back(), std::string(c.spoken) + " selected");
  }
}

}  // namespace
}  // namespace tonefield::testing
