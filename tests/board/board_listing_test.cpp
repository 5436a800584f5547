/*
 * Checks which files of a library reach the board under the recursive and all-formats options and
 * a first-letter filter, and how a cell keeps a short name beside a full path. The fake window
 * supplies one shared library, the form lists and lays it out, and the tests read back its items,
 * last announcement and cells. Both board tests set the options before the files are loaded.
 */
#include "tonefield/board/board_listing.h"

#include <gmock/gmock.h>

#include "board_fixture.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAreArray;

// A library with subfolders and several formats, as the fake lists it.
const std::vector<std::string> kLibrary{
    "drums/bass.wav", "bells/kick.wav",  "b.FLAC",           "Bell.wav",         "x.mp3",
    "notes.txt",      "drums/Boom.Opus", "sub/deep/bz.aiff", "drums/.hidden.wav"};

struct ListingCase {
  const char* what;
  bool recursive, allFormats;
  // A space shows every listed file; a letter matches in either case, so "B" keeps both b.FLAC and
  // Bell.wav.
  const char* filter;
  // Order counts too: drums/bass.wav follows Bell.wav because the whole path sorts, not the file's
  // name.
  std::vector<std::string> items;
};

class BoardListingTest : public BoardFixture {};

TEST_F(BoardListingTest, OptionsWidenTheListingAndTheFilterMatchesTheFilesName) {
  const ListingCase cases[] = {
      {"no option: the WAV files of the folder", false, false, " ", {"Bell.wav"}},
      {"no option, filtered", false, false, "B", {"Bell.wav"}},
      {"subfolders", true, false, " ", {"Bell.wav", "bells/kick.wav", "drums/bass.wav"}},
      {"subfolders, filtered by the file's name", true, false, "B", {"Bell.wav", "drums/bass.wav"}},
      {"every format", false, true, " ", {"b.FLAC", "Bell.wav", "x.mp3"}},
      {"both, filtered",
       true,
       true,
       "B",
       {"b.FLAC", "Bell.wav", "drums/bass.wav", "drums/Boom.Opus", "sub/deep/bz.aiff"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::fake::FakePlatform f;
    Form1 form1(f.seams());
    form1.options.recursive = c.recursive;
    form1.options.allFormats = c.allFormats;
    f.window.files["/w"] = kLibrary;
    form1.load();
    form1.setboard(c.filter);
    EXPECT_THAT(form1.File1.items, ElementsAreArray(c.items));
    const std::string count = std::to_string(c.items.size());
    // The expected text covers only " " and "B", so a case with another letter needs its own
    // wording. The plural is fixed: one file gives "Showing all, 1 files".
    EXPECT_EQ(f.process.announcements().back(), std::string(c.filter) == " "
                                                    ? "Showing all, " + count + " files"
                                                    : "Starting with B, " + count + " files");
  }
}

TEST_F(BoardListingTest, ACellShowsTheFilesNameAndHoldsItsFullPath) {
  form.options.recursive = true;
  form.options.allFormats = true;
  start(kLibrary);
  form.setboard("B");
  // Five files on a 3 x 3 square: the fourth opens the second row.
  EXPECT_EQ(form.cellName(1, 2), "Boom.Opus");
  EXPECT_EQ(form.cellPath(1, 2), "/w/drums/Boom.Opus");
  EXPECT_EQ(form.cellName(2, 2), "bz.aiff");
  EXPECT_EQ(form.cellPath(2, 2), "/w/sub/deep/bz.aiff");
  EXPECT_EQ(form.cellName(1, 1), "b.FLAC");
  EXPECT_EQ(form.cellPath(1, 1), "/w/b.FLAC");
}

TEST(ListedNameTest, IsThePathsLastPart) {
  EXPECT_EQ(listedName("a.wav"), "a.wav");
  EXPECT_EQ(listedName("drums/bass.wav"), "bass.wav");
  // Only the last slash splits, so both folders go and the space stays.
  EXPECT_EQ(listedName("a/b/c d.flac"), "c d.flac");
}

}  // namespace
}  // namespace tonefield::testing
