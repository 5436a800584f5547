// The search keys on the recording fakes: typing, running, walking the
// matches; and every key beyond the standard table turned off by --strict.
#include <algorithm>

#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

using namespace platform::input;

// A small kit in folders: several spellings of one instrument, and files of
// the same name in two folders.
const std::vector<std::string> kKit = {
    "808/BD_01.wav",        "808/bd_02.wav",        "808/snare 808.wav",  "808/hat.wav",
    "acoustic/Kick 04.wav", "acoustic/kick_05.wav", "acoustic/snare.wav", "electro/bassdrum-3.wav",
    "electro/snare.wav",    "VP Kick.wav",          "silence.wav",
};

class SearchKeysTest : public BoardFixture {
 protected:
  void SetUp() override {
    form.options.recursive = true;
    start(kKit);
  }
  void press(int key, int shift = 0) { form.keyDown(key, shift); }
  void type(const std::string& text) {
    for (const char ch : text)
      press(ch == ' ' ? kKeySpace : ch == '-' ? kKeyMinus : std::toupper(ch));
  }
  std::string lastSpoken() const {
    const auto texts = fake.process.announcements();
    return texts.empty() ? std::string() : texts.back();
  }
  // The path of the file the position is on, "" when it lies on no cell.
  std::string onFile() const {
    const CellRef c = form.nearestfile();
    if (!c.found() || form.cursorX != form.cellX(c.col, c.row) ||
        form.cursorY != form.cellY(c.col, c.row))
      return {};
    return form.cellPath(c.col, c.row);
  }
  // The board's files in cell order, row by row, that hold every part.
  std::vector<std::string> inCellOrder(const std::vector<std::string>& wanted) const {
    std::vector<std::string> paths;
    for (int r = 1; r <= form.boardSide; ++r) {
      for (int c = 1; c <= form.boardSide; ++c) {
        const std::string& p = form.cellPath(c, r);
        if (std::find(wanted.begin(), wanted.end(), p) != wanted.end()) paths.push_back(p);
      }
    }
    return paths;
  }
};

TEST_F(SearchKeysTest, TypingSpeaksTheQueryAndNeitherFiltersNorMoves) {
  const double x = form.cursorX, y = form.cursorY;
  clearLog();
  const std::pair<int, const char*> steps[] = {
      {kKeySlash, "Search"},
      {'K', "k"},
      {'I', "ki"},
      {kKeyBackspace, "k"},
      {'I', "ki"},
      {'C', "kic"},
      {'K', "kick"},
      {kKeySpace, "kick "},
      {'A', "kick a"},
      {'5', "kick a5"},
      {kKeyBackspace, "kick a"},
      {kKeyBackspace, "kick "},
      {kKeyBackspace, "kick"},
      {kKeyBackspace, "kic"},
      {kKeyBackspace, "ki"},
      {kKeyBackspace, "k"},
      {kKeyBackspace, "Search"},
      {kKeyBackspace, "Search"},
      {kKeyMinus, "-"},
  };
  for (const auto& [key, said] : steps) {
    SCOPED_TRACE(said);
    const std::size_t before = fake.process.announcements().size();
    press(key);
    EXPECT_EQ(fake.process.announcements().size(), before + 1);
    EXPECT_EQ(lastSpoken(), said);
  }
  // Only voxlet was started: no listing, so no layout.
  for (const auto& entry : fake.log) EXPECT_EQ(entry.rfind("start ", 0), 0u) << entry;
  EXPECT_EQ(form.cursorX, x);
  EXPECT_EQ(form.cursorY, y);
  EXPECT_TRUE(form.searchTyping);
}

TEST_F(SearchKeysTest, EnterSaysTheCountAndGoesOntoTheFirstMatchInCellOrder) {
  struct Case {
    const char* query;
    std::vector<std::string> matches;  // paths under /w
    const char* said;
  };
  const Case cases[] = {
      {"kick acoustic", {"acoustic/Kick 04.wav", "acoustic/kick_05.wav"}, "2 matches"},
      {"808 snare", {"808/snare 808.wav"}, "1 match"},
      {"SNARE", {"808/snare 808.wav", "acoustic/snare.wav", "electro/snare.wav"}, "3 matches"},
      {"kick", {"acoustic/Kick 04.wav", "acoustic/kick_05.wav", "VP Kick.wav"}, "3 matches"},
      {"bd", {"808/BD_01.wav", "808/bd_02.wav"}, "2 matches"},
      {"zzz", {}, "No match"},
      {"", {}, "No match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    form.cursorX = 275;
    form.cursorY = 275;
    press(kKeySlash);
    type(c.query);
    press(kKeyEnter);
    EXPECT_FALSE(form.searchTyping);
    EXPECT_EQ(lastSpoken(), c.said);
    std::vector<std::string> wanted;
    for (const auto& m : c.matches) wanted.push_back("/w/" + m);
    const auto ordered = inCellOrder(wanted);
    ASSERT_EQ(form.searchMatches.size(), ordered.size());
    if (ordered.empty()) {
      EXPECT_EQ(form.cursorX, 275);  // no match: the position stays
      continue;
    }
    EXPECT_EQ(onFile(), ordered.front());
  }
  // Enter ran the search, so it selected nothing.
  EXPECT_TRUE(form.List2.empty());
}

TEST_F(SearchKeysTest, PeriodAndCommaWalkTheMatchesWrappingWithTheirPlace) {
  press(kKeySlash);
  type("snare");
  press(kKeyEnter);
  const auto ordered =
      inCellOrder({"/w/808/snare 808.wav", "/w/acoustic/snare.wav", "/w/electro/snare.wav"});
  // Two of them share the name "snare", so each is said with its folder.
  const auto nameOf = [](const std::string& path) {
    if (path == "/w/acoustic/snare.wav") return std::string("snare in acoustic");
    if (path == "/w/electro/snare.wav") return std::string("snare in electro");
    return std::string("snare 808");
  };
  // From match 1: forward twice, wrap to 1, back wraps to 3, back to 2.
  const std::pair<int, std::size_t> walk[] = {
      {kKeyPeriod, 1}, {kKeyPeriod, 2}, {kKeyPeriod, 0}, {kKeyComma, 2}, {kKeyComma, 1}};
  for (const auto& [key, at] : walk) {
    SCOPED_TRACE(at);
    press(key);
    EXPECT_EQ(onFile(), ordered[at]);
    EXPECT_EQ(lastSpoken(), nameOf(ordered[at]) + ", " + std::to_string(at + 1) + " of 3");
  }
  // Kept while the position moves by arrows and through a cancelled search.
  press(kKeyRight);
  press(kKeySlash);
  type("kick");
  press(kKeyEscape);
  press(kKeyPeriod);
  EXPECT_EQ(onFile(), ordered[2]);
  EXPECT_EQ(lastSpoken(), nameOf(ordered[2]) + ", 3 of 3");
  // A new layout drops them.
  press(kKeySpace);
  press(kKeyPeriod);
  EXPECT_EQ(lastSpoken(), "No match");
  press(kKeyComma);
  EXPECT_EQ(lastSpoken(), "No match");
}

TEST_F(SearchKeysTest, EscapeWhileTypingCancelsTheSearchOnly) {
  press(kKeySlash);
  type("sn");
  press(kKeyEscape);
  EXPECT_EQ(lastSpoken(), "Search cancelled");
  EXPECT_FALSE(form.programEnded);
  EXPECT_FALSE(form.searchTyping);
  EXPECT_FALSE(fake.window.ended);
  // The keys are the board's again: a letter filters, Enter picks.
  press('S');
  EXPECT_EQ(lastSpoken(), "Starting with S, 4 files");
  press(kKeyEscape);
  EXPECT_EQ(lastSpoken(), "Goodbye");
  EXPECT_TRUE(form.programEnded);
}

TEST_F(SearchKeysTest, ShiftSlashStartsASearchWhereALayoutTypesItSo) {
  press(kKeySlash, kShiftBit);
  EXPECT_TRUE(form.searchTyping);
  EXPECT_EQ(lastSpoken(), "Search");
}

// Every key beyond the standard table, under --strict: nothing happens.
TEST_F(SearchKeysTest, StrictTurnsEveryNewKeyOff) {
  form.options.strict = true;
  form.options.speakSteps = true;
  press(kKeySpace);
  form.cursorX = 550;
  form.cursorY = 550;
  clearLog();
  const std::pair<int, int> keys[] = {
      {kKeySlash, 0},        {kKeySlash, kShiftBit}, {kKeyPeriod, 0},      {kKeyComma, 0},
      {kKeyF9, 0},           {kKeyBackspace, 0},     {kKeyMinus, 0},       {kKeyHome, 0},
      {kKeyEnd, 0},          {kKeyPageUp, 0},        {kKeyPageDown, 0},    {kKeyLeft, kCtrlBit},
      {kKeyRight, kCtrlBit}, {kKeyUp, kCtrlBit},     {kKeyDown, kCtrlBit},
  };
  for (const auto& [key, shift] : keys) {
    SCOPED_TRACE(key);
    press(key, shift);
    EXPECT_EQ(fake.log, platform::fake::Log{});
    EXPECT_EQ(form.cursorX, 550);
    EXPECT_EQ(form.cursorY, 550);
  }
  EXPECT_FALSE(form.searchTyping);
  // An arrow step says no name, and after '/' a letter still filters.
  press(kKeyRight);
  EXPECT_EQ(fake.log, platform::fake::Log{});
  press(kKeySlash);
  press('K');
  EXPECT_EQ(lastSpoken(), "Starting with K, 2 files");
}

}  // namespace
}  // namespace tonefield::testing
