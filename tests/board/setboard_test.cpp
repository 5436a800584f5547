/*
 * Checks how a folder listing turns into a board of cells 550 units apart, run against a fake
 * platform. Start-up or a later setboard lists the folder, announces the count, fills the cell
 * tables and then gives sounds to the hearing slots. The fake writes its calls to one log, so a
 * test of order compares positions in that log. The fake folder has to hold its names before the
 * layout that should see them.
 */
#include <gmock/gmock.h>

#include "board_fixture.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;

// The expected rows fit a board width of floor(sqrt(files)) + 1, filled row by row. Nine files
// give width 4, so rows of 4, 4 and 1, and the last file lies at (1, 3). The centre is 275 *
// (width - 1), here 825, for both axes. The tables keep a side of 25 until the width exceeds it,
// as with 700 files and width 27.
struct LayoutCase {
  const char* name;
  int files;
  int lastCol, lastRow;
  double centre;
  int side;  // columns and rows of the tables
  int lastFileCol, lastFileRow;
};
constexpr LayoutCase kLayouts[] = {
    {"empty", 0, 0, 0, 0, 25, 0, 0},
    {"one", 1, 1, 1, 275, 25, 1, 1},
    {"two", 2, 2, 1, 275, 25, 2, 1},
    {"four", 4, 3, 2, 550, 25, 1, 2},
    {"nine", 9, 4, 3, 825, 25, 1, 3},
    {"full", 624, 25, 25, 6600, 25, 24, 25},
    {"enlarged", 700, 27, 26, 7150, 27, 25, 26},
};

class SetboardTest : public BoardFixture {};

TEST_F(SetboardTest, LaysFilesOutRowByRow) {
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(c.name);
    // A fresh platform and form for each case, so that the first announcement read below belongs
    // to this layout.
    platform::fake::FakePlatform f;
    Form1 form1(f.seams());
    f.window.files["/w"] = numberedNames(c.files);
    form1.load();
    EXPECT_EQ(form1.lastCol, c.lastCol);
    EXPECT_EQ(form1.lastRow, c.lastRow);
    EXPECT_EQ(form1.cursorX, c.centre);
    EXPECT_EQ(form1.cursorY, c.centre);
    EXPECT_EQ(form1.boardSide, c.side);
    EXPECT_EQ(form1.cellPath.side(), c.side);
    EXPECT_EQ(f.process.announcements().at(0),
              "Showing all, " + std::to_string(c.files) + " files");
    int placed = 0;
    for (int col = 1; col <= form1.boardSide; ++col) {
      for (int row = 1; row <= form1.boardSide; ++row) {
        EXPECT_EQ(form1.cellX(col, row), 550.0 * (col - 1));
        EXPECT_EQ(form1.cellY(col, row), 550.0 * (row - 1));
        placed += !form1.cellPath(col, row).empty();
      }
    }
    // Counting the filled cells over the whole table shows that no file is lost and no cell beyond
    // the last file is filled.
    EXPECT_EQ(placed, c.files);
    if (c.files > 0) {
      const auto last = numberedNames(c.files).back();
      EXPECT_EQ(form1.cellName(c.lastFileCol, c.lastFileRow), last);
      EXPECT_EQ(form1.cellPath(c.lastFileCol, c.lastFileRow), "/w/" + last);
    }
    EXPECT_EQ(form1.cellPath(0, 0), "");
  }
}

// Four files give width 3, so the fourth wraps to (1, 2) and the position at (550, 550) lies on
// the empty cell (2, 2).
TEST_F(SetboardTest, FourFilesLeaveTheCentreCellEmpty) {
  startWith(4);
  EXPECT_EQ(form.cellName(1, 1), "f000.wav");
  EXPECT_EQ(form.cellName(3, 1), "f002.wav");
  EXPECT_EQ(form.cellName(1, 2), "f003.wav");
  EXPECT_EQ(form.cellPath(2, 2), "");
}

TEST_F(SetboardTest, FiltersByPrefixWithoutRegardToCase) {
  start({"Bell.wav", "bass.WAV", "Alarm.wav", "b.txt", ".bhidden.wav", "Drum.wav"});
  // The text file and the name with a leading dot are left out.
  EXPECT_EQ(form.File1.items.size(), 4u);
  form.setboard("B");
  EXPECT_EQ(form.File1.pattern, "B*.wav");
  // Plain byte order would put "Bell.wav" first, as 'B' sorts below 'b'.
  EXPECT_THAT(form.File1.items, ElementsAre("bass.WAV", "Bell.wav"));
  EXPECT_EQ(fake.process.announcements().back(), "Starting with B, 2 files");
  form.setboard("Q");
  EXPECT_EQ(fake.process.announcements().back(), "Starting with Q, 0 files");
  EXPECT_EQ(form.lastCol, 0);
  EXPECT_EQ(form.cellPath(1, 1), "");
  EXPECT_EQ(form.cursorX, 0);
}

TEST_F(SetboardTest, NamesEqualButForCaseLieInByteOrder) {
  start({"bell.wav", "Bell.wav", "BELL.wav", "apple.wav"});
  EXPECT_THAT(form.File1.items, ElementsAre("apple.wav", "BELL.wav", "Bell.wav", "bell.wav"));
}

TEST_F(SetboardTest, StopsTheSlotsAndAnnouncesBeforeTheTablesChange) {
  startWith(4);
  for (int s = 0; s < 4; ++s) form.voice[s]->play(true);
  fake.window.files["/w"] = numberedNames(2);
  // Start-up has logged an announcement of its own, which must not be mistaken for the one checked
  // here.
  clearLog();
  std::string cellAtAnnouncement;
  // Runs while the form lets pending events through, after the listing but before the tables are
  // refilled. With two files (3, 1) ends up empty, so a path here proves the old board.
  fake.window.pendingEvents = [&] { cellAtAnnouncement = form.cellPath(3, 1); };
  form.setboard(" ");
  EXPECT_EQ(cellAtAnnouncement, "/w/f002.wav");  // the old board is still in place
  EXPECT_LT(indexOf("timer0 off"), indexOf("stop /w/f000.wav"));
  EXPECT_LT(indexOf("stop /w/f003.wav"), indexOf("list /w *.wav"));
  EXPECT_LT(indexOf("list /w *.wav"), indexOf("events"));
  EXPECT_LT(indexOf("events"), indexOf("start /w/voxlet 100,2,Showing all, 2 files"));
  EXPECT_EQ(fake.log.back(), "timer0 on");
  EXPECT_EQ(form.cellPath(3, 1), "");
}

TEST_F(SetboardTest, FirstLayoutStopsNoVoice) {
  // Slots that look held, with sounds in their voices: a layout would stop
  // them, unless start-up frees every slot first.
  for (int s = 0; s < kHearingSlots; ++s) {
    form.hearCol[s] = 1;
    form.hearRow[s] = s + 1;
    form.voice[s] = std::make_unique<platform::fake::FakeSound>(fake.log, 100 + s,
                                                                "/w/stale" + std::to_string(s));
  }
  startWith(3);
  for (const auto& entry : fake.log) {
    // Only entries before the first load count, since later ones no longer concern the stale
    // voices.
    if (entry.rfind("load", 0) == 0) break;
    EXPECT_NE(entry.rfind("stop", 0), 0u) << entry;
  }
  EXPECT_LT(indexOf("start /w/voxlet 100,2,Showing all, 3 files"), indexOf("load /w/f000.wav"));
}

TEST_F(SetboardTest, EnlargedBoardShrinksBackForASmallListing) {
  startWith(700);
  // Column 27 lies outside a table of side 25, so the slot must be freed before the tables shrink.
  form.hearCol[0] = 27;  // a stale cell of the large board is never read again
  fake.window.files["/w"] = numberedNames(3);
  form.setboard(" ");
  EXPECT_EQ(form.boardSide, 25);
  EXPECT_EQ(form.cellPath.side(), 25);
  EXPECT_EQ(form.hearCol[0], 1);
}

TEST_F(SetboardTest, NewFilesShowUpAtTheNextLayout) {
  startWith(1);
  fake.window.files["/w"].push_back("zzz.wav");
  EXPECT_EQ(form.cellPath(2, 1), "");
  // The space key lays the board out again; until then the added file stays unseen.
  form.keyDown(' ', 0);
  EXPECT_EQ(form.cellPath(2, 1), "/w/zzz.wav");
}

// The separator is added even when the folder already ends in one, for sounds and for the helper
// program alike.
TEST_F(SetboardTest, RootFolderGivesTwoSeparators) {
  fake.window.folder = "/";
  fake.window.files["/"] = {"a.wav"};
  form.load();
  EXPECT_EQ(form.cellPath(1, 1), "//a.wav");
  EXPECT_EQ(fake.process.started.at(0).first, "//voxlet");
}

}  // namespace
}  // namespace tonefield::testing
