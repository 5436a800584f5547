// The board arranged by sound and loudness matching, on the recording fakes
// with generated sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "board_fixture.h"
#include "platform/fake/fake_sound_reader.h"
#include "platform/input_codes.h"
#include "tonefield/analysis/analyse_files.h"
#include "tonefield/analysis/describe_sound.h"
#include "tonefield/analysis/like_arrangement.h"
#include "tonefield/analysis/standardise.h"
#include "tonefield/arrangement/sound_arrangement.h"

namespace tonefield::testing {
namespace {

constexpr int kRate = 22050;

// A second of a sine at hz (a tone) or of noise (hz = 0), at peak amplitude.
platform::DecodedSound makeSound(double hz, double amplitude) {
  platform::DecodedSound s{kRate, 1, kRate, std::vector<float>(kRate)};
  std::uint32_t state = 1;
  for (int i = 0; i < kRate; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / (1 << 23) - 1;
    const double v = hz > 0 ? std::sin(2 * std::numbers::pi * hz * i / kRate) : noise;
    s.samples[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * v);
  }
  return s;
}

class ArrangementTest : public BoardFixture {
 protected:
  // Tones and noises in alternating name order.
  void startMixed(int n) {
    const auto names = numberedNames(n);
    for (int i = 0; i < n; ++i) {
      reader.sounds["/w/" + names[static_cast<std::size_t>(i)]] = {{1000 + i, 1},
                                                                   makeSound(i % 2 ? 0 : 440, 0.5)};
    }
    form.soundReader = &reader;
    start(names);
  }
  // Waits for the background work and lets the poll timer take its result.
  void finishAnalysis() {
    form.arrangement->job->wait();
    form.collectArrangement();
  }
  // A re-analysis may still run: it reads the reader, which goes before the form.
  void TearDown() override {
    if (form.arrangement && form.arrangement->job) form.arrangement->job->wait();
  }
  std::vector<std::string> boardPaths() const {
    std::vector<std::string> paths;
    for (int r = 1; r <= form.boardSide; ++r) {
      for (int c = 1; c <= form.boardSide; ++c) paths.push_back(form.cellPath(c, r));
    }
    return paths;
  }
  platform::fake::FakeSoundReader reader;
};

TEST_F(ArrangementTest, SoundOrderFillsTheSameCellsWithTheSameFiles) {
  startMixed(9);
  const auto byName = boardPaths();
  form.keyDown(platform::input::kKeyF5, 0);
  finishAnalysis();
  const auto bySound = boardPaths();
  EXPECT_NE(bySound, byName);
  for (std::size_t k = 0; k < byName.size(); ++k) EXPECT_EQ(byName[k].empty(), bySound[k].empty());
  auto a = byName, b = bySound;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  EXPECT_EQ(form.lastCol, 4);
  EXPECT_EQ(form.lastRow, 3);

  form.keyDown(platform::input::kKeyF5, 0);
  EXPECT_EQ(boardPaths(), byName);
  const auto said = fake.process.announcements();
  EXPECT_EQ(std::vector<std::string>(said.end() - 3, said.end()),
            (std::vector<std::string>{"Arranging by sound, 0 percent", "Arranged by sound, 9 files",
                                      "Arranged by name, 9 files"}));
}

TEST_F(ArrangementTest, TheOptionArrangesTheFirstBoardAndTheSecondTimeIsAtOnce) {
  form.options.arrangeBySound = true;
  startMixed(16);
  finishAnalysis();
  EXPECT_EQ(fake.process.announcements().back(), "Arranged by sound");
  const auto first = boardPaths();
  const int reads = reader.reads;
  form.keyDown(platform::input::kKeySpace, 0);
  EXPECT_EQ(boardPaths(), first);
  EXPECT_EQ(reader.reads, reads);
}

TEST_F(ArrangementTest, MatchingBringsEachHeldFileToTheTargetLoudness) {
  startMixed(1);
  form.keyDown(platform::input::kKeyF6, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Loudness matched");
  finishAnalysis();
  const double lufs = form.arrangement->described.begin()->second.features[0];
  form.cursorX = 0;
  form.cursorY = 0;
  fake.window.timer(0).fire();
  const double expected = std::min(1200.0, std::round((-23 - lufs) * 100));
  EXPECT_NEAR(slotSound(0)->volume(), expected, 1);

  form.keyDown(platform::input::kKeyF6, 0);
  fake.window.timer(0).fire();
  EXPECT_EQ(slotSound(0)->volume(), 0);
  EXPECT_EQ(fake.process.announcements().back(), "Loudness as recorded");
}

TEST_F(ArrangementTest, AFileChangedSinceItsAnalysisPlaysAsRecorded) {
  form.options.matchLoudness = true;
  startMixed(1);
  finishAnalysis();
  reader.sounds.begin()->second.stamp.modifiedNs += 1;
  form.cursorX = 0;
  form.cursorY = 0;
  fake.window.timer(0).fire();
  EXPECT_EQ(slotSound(0)->volume(), 0);
}

TEST_F(ArrangementTest, WithoutAReaderTheBoardStaysInNameOrder) {
  start(numberedNames(4));
  const auto byName = boardPaths();
  form.keyDown(platform::input::kKeyF5, 0);
  EXPECT_EQ(boardPaths(), byName);
  EXPECT_EQ(fake.process.announcements().back(), "Arranged by name, 4 files");
  form.keyDown(platform::input::kKeyF12, 0);
  EXPECT_EQ(boardPaths(), byName);
  EXPECT_EQ(fake.process.announcements().back(), "Arranged by name, 4 files");
}

TEST_F(ArrangementTest, AnAnalysisThatEndsDuringALayoutArrangesTheNewBoard) {
  // 36 names from a and 4 from b, described as tones and noises.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    names.push_back((i < 36 ? "a" : "b") + std::to_string(100 + i) + ".wav");
    reader.sounds["/w/" + names.back()] = {{1000 + i, 1}, makeSound(i % 2 ? 0 : 440, 0.5)};
  }
  form.soundReader = &reader;
  form.options.arrangeBySound = true;
  start(names);
  form.arrangement->job->wait();
  // The poll takes the finished analysis of all 40 while B's layout runs.
  fake.window.pendingEvents = [&] { form.collectArrangement(); };
  form.keyDown('B', 0);
  // In name order while B's own analysis runs, then by sound.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int s = 0; s < kHearingSlots; ++s) {
      ASSERT_NE(form.hearCol[s], -1);
      EXPECT_EQ(form.voiceFile[s], form.cellPath(form.hearCol[s], form.hearRow[s])) << s;
      EXPECT_EQ(form.voiceFile[s].rfind("/w/b", 0), 0u) << form.voiceFile[s];
    }
    finishAnalysis();
    finishAnalysis();
  }
  const auto said = fake.process.announcements();
  EXPECT_EQ(std::count(said.begin(), said.end(), "Starting with B, 4 files"), 1);
  form.keyDown(platform::input::kKeyF4, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Starting with B, 4 files, 3 by 2");
}

// The analysis on its own: frames handed over in small blocks describe a sound
// as it is described whole, and a file whose description runs out of memory
// is described as one that cannot be read while the others are described.
TEST(AnalyseFilesTest, AFileOutOfMemoryIsUnreadableAndTheOthersAreDescribed) {
  platform::fake::FakeSoundReader reader;
  reader.blockFrames = 1000;
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    paths.push_back("/w/" + std::to_string(i) + ".wav");
    reader.sounds[paths.back()] = {{100 + i, 1}, makeSound(i % 2 ? 0 : 220 * (i + 1), 0.5)};
  }
  reader.outOfMemory = {paths[1], paths[4]};
  std::atomic<std::size_t> done{0};
  const std::atomic<bool> cancel{false};
  const auto described = analysis::analyseFiles(reader, paths, 2, done, cancel);
  EXPECT_EQ(done, paths.size());
  const auto unreadable = analysis::describeSound(platform::DecodedSound{});
  ASSERT_EQ(described.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(described[i].stamp, (platform::FileStamp{100 + static_cast<int>(i), 1}));
    if (reader.outOfMemory.count(paths[i])) {
      EXPECT_EQ(described[i].features, unreadable);
    } else {
      EXPECT_EQ(described[i].features, analysis::describeSound(reader.sounds[paths[i]].sound));
      EXPECT_NE(described[i].features, unreadable);
    }
  }
}

// The file under the position (the nearest one) and whether the position lies
// on its cell.
struct Under {
  std::string path;
  bool onCell;
};

TEST_F(ArrangementTest, F5AndF6KeepThePositionOnItsFile) {
  startMixed(9);
  const auto under = [&] {
    const CellRef c = form.nearestfile();
    return Under{form.cellPath(c.col, c.row), form.cursorX == form.cellX(c.col, c.row) &&
                                                  form.cursorY == form.cellY(c.col, c.row)};
  };
  // Every cell in turn: to sound order (the finished analysis, then the kept
  // arrangement), loudness matching (whose analysis re-places the cells), and
  // back to name order.
  bool moved = false;
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    form.cursorX = kCellSpacing * (k % 4);
    form.cursorY = kCellSpacing * (k / 4);
    const std::string file = under().path;
    const double x = form.cursorX, y = form.cursorY;
    form.keyDown(platform::input::kKeyF5, 0);
    if (k == 0) finishAnalysis();
    EXPECT_EQ(under().path, file);
    EXPECT_TRUE(under().onCell);
    moved = moved || form.cursorX != x || form.cursorY != y;
    form.keyDown(platform::input::kKeyF6, 0);
    if (k == 0) finishAnalysis();
    form.keyDown(platform::input::kKeyF6, 0);
    EXPECT_EQ(under().path, file);
    form.keyDown(platform::input::kKeyF5, 0);
    EXPECT_EQ(under().path, file);
    EXPECT_EQ(form.cursorX, x);
    EXPECT_EQ(form.cursorY, y);
    // The slots are filled around the kept position.
    for (int s = 0; s < kHearingSlots; ++s) {
      if (form.hearCol[s] == -1) continue;
      EXPECT_EQ(form.voiceFile[s], form.cellPath(form.hearCol[s], form.hearRow[s]));
    }
  }
  EXPECT_TRUE(moved) << "the arrangement moved no file";
}

// "More like this" (F12) on a board of tones of many pitches and noises at
// many levels, so that the files differ by degrees.
class LikeThisTest : public ArrangementTest {
 protected:
  void startVaried(int n) {
    const auto names = numberedNames(n);
    for (int i = 0; i < n; ++i) {
      const double hz = i % 3 ? 110 * std::pow(1.15, i) : 0;
      reader.sounds["/w/" + names[static_cast<std::size_t>(i)]] = {
          {1000 + i, 1}, makeSound(hz, 0.05 + 0.9 * i / n)};
    }
    form.soundReader = &reader;
    start(names);
  }
  // Puts the position on cell k of the board (row by row).
  void goToCell(int k) {
    const int side = form.arrangement->side;
    form.cursorX = kCellSpacing * (k % side);
    form.cursorY = kCellSpacing * (k / side);
  }
  std::string underPosition() const {
    const CellRef c = form.nearestfile();
    return c.found() ? form.cellPath(c.col, c.row) : std::string();
  }
  // The file of each filled cell, row by row.
  std::vector<std::string> filledCells() const {
    const int side = form.arrangement->side;
    std::vector<std::string> files;
    for (std::size_t k = 0; k < form.arrangement->nameOrder.size(); ++k) {
      files.push_back(
          form.cellPath(static_cast<int>(k) % side + 1, static_cast<int>(k) / side + 1));
    }
    return files;
  }
  // Fails unless the board is arranged around path: path in the centre cell
  // with the position on it, and every file of a ring at most as far from it,
  // in the standardised features, as every file of a further ring.
  void expectArrangedAround(const std::string& path) {
    const SoundArrangement& a = *form.arrangement;
    std::vector<std::string> names;
    std::vector<analysis::Features> features;
    for (const auto& [p, name] : a.nameOrder) {
      names.push_back(p);
      features.push_back(a.described.at(p).features);
    }
    const Eigen::MatrixXf x = analysis::standardise(features);
    const auto row = [&](const std::string& p) {
      return static_cast<Eigen::Index>(std::find(names.begin(), names.end(), p) - names.begin());
    };
    const std::size_t n = names.size(), centre = analysis::centreCell(n, a.side);
    const auto cells = filledCells();
    ASSERT_EQ(cells[centre], path);
    EXPECT_EQ(underPosition(), path);
    EXPECT_EQ(form.cursorX, kCellSpacing * static_cast<double>(centre % a.side));
    EXPECT_EQ(form.cursorY, kCellSpacing * static_cast<double>(centre / a.side));
    // The farthest and the nearest file of each ring.
    std::map<int, std::pair<float, float>> reach;
    for (std::size_t k = 0; k < n; ++k) {
      const float d = (x.row(row(cells[k])) - x.row(row(path))).squaredNorm();
      auto [it, fresh] = reach.emplace(analysis::ringOf(k, centre, a.side), std::pair{d, d});
      it->second = {std::max(it->second.first, d), std::min(it->second.second, d)};
    }
    ASSERT_GE(reach.size(), 3u);
    for (auto it = reach.begin(); std::next(it) != reach.end(); ++it) {
      EXPECT_LE(it->second.first, std::next(it)->second.second) << "ring " << it->first;
    }
  }
};

TEST_F(LikeThisTest, F12ArrangesAroundTheFileHereOnceDescribedAndF5GoesBack) {
  startVaried(30);
  const auto byName = boardPaths();
  goToCell(7);
  const std::string like = underPosition();
  form.keyDown(platform::input::kKeyF12, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Arranging by sound, 0 percent");
  goToCell(0);  // the file under the position when F12 was pressed counts
  finishAnalysis();
  EXPECT_EQ(fake.process.announcements().back(), "Like f007, 30 files");
  expectArrangedAround(like);
  auto a = byName, b = boardPaths();
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].empty(), b[k].empty()) << k;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);

  // A second F12, now at once, around the file here; F5 goes back to name order.
  goToCell(3);
  const std::string second = underPosition();
  form.keyDown(platform::input::kKeyF12, 0);
  expectArrangedAround(second);
  goToCell(12);
  const std::string kept = underPosition();
  form.keyDown(platform::input::kKeyF5, 0);
  EXPECT_EQ(boardPaths(), byName);
  EXPECT_EQ(underPosition(), kept);
  EXPECT_EQ(fake.process.announcements().back(), "Arranged by name, 30 files");
  // F5 switches as before.
  form.keyDown(platform::input::kKeyF5, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Arranged by sound, 30 files");
}

TEST_F(LikeThisTest, F5GoesBackToTheSoundOrderAndALayoutEndsIt) {
  form.options.arrangeBySound = true;
  startVaried(20);
  finishAnalysis();
  const auto bySound = boardPaths();
  goToCell(5);
  const std::string here = underPosition();
  form.keyDown(platform::input::kKeyF12, 0);
  expectArrangedAround(here);
  EXPECT_NE(boardPaths(), bySound);
  form.keyDown(platform::input::kKeyF5, 0);
  EXPECT_EQ(boardPaths(), bySound);
  EXPECT_EQ(fake.process.announcements().back(), "Arranged by sound, 20 files");

  form.keyDown(platform::input::kKeyF12, 0);
  EXPECT_NE(boardPaths(), bySound);
  form.keyDown(platform::input::kKeySpace, 0);
  EXPECT_EQ(boardPaths(), bySound);
  EXPECT_FALSE(form.arrangement->like);
}

// F12 while the first board's arrangement is still worked out: one word for
// the board around the file, none for the sound order it replaced.
TEST_F(LikeThisTest, F12DuringTheFirstAnalysisTakesItsPlace) {
  form.options.arrangeBySound = true;
  startVaried(20);
  goToCell(9);
  const std::string here = underPosition();
  const auto before = fake.process.announcements().size();
  form.keyDown(platform::input::kKeyF12, 0);
  finishAnalysis();
  finishAnalysis();
  expectArrangedAround(here);
  const auto said = fake.process.announcements();
  EXPECT_EQ(
      std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(before), said.end()),
      (std::vector<std::string>{"Arranging by sound, 0 percent", "Like f009, 20 files"}));
  form.keyDown(platform::input::kKeyF5, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Arranged by sound, 20 files");
}

TEST_F(LikeThisTest, F12OnAnEmptyBoardSaysNothingHere) {
  startVaried(9);
  form.keyDown('Z', 0);
  form.keyDown(platform::input::kKeyF12, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Nothing here");
}

TEST_F(LikeThisTest, StrictTurnsF12Off) {
  form.options.strict = true;
  startVaried(9);
  const auto before = boardPaths();
  const auto said = fake.process.announcements().size();
  form.keyDown(platform::input::kKeyF12, 0);
  EXPECT_EQ(boardPaths(), before);
  EXPECT_EQ(fake.process.announcements().size(), said);
  EXPECT_TRUE(!form.arrangement || !form.arrangement->like);
}

// A filter in sound order whose files are described says only the layout's
// announcement; the placement lands without another.
TEST_F(ArrangementTest, AFilterInSoundOrderSaysOneAnnouncement) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) {
    names.push_back((i % 3 ? "a" : "k") + std::to_string(100 + i) + ".wav");
    reader.sounds["/w/" + names.back()] = {{1000 + i, 1}, makeSound(i % 2 ? 0 : 220 * i, 0.5)};
  }
  form.soundReader = &reader;
  form.options.arrangeBySound = true;
  start(names);
  finishAnalysis();
  const auto before = fake.process.announcements().size();
  form.keyDown('K', 0);
  finishAnalysis();
  const auto said = fake.process.announcements();
  EXPECT_EQ(
      std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(before), said.end()),
      std::vector<std::string>{"Starting with K, 10 files"});
  std::vector<std::string> kPaths;
  for (const auto& [path, name] : form.arrangement->nameOrder) kPaths.push_back(path);
  const auto& itemOfCell = form.arrangement->arranged.at(kPaths);
  const int side = form.arrangement->side;
  for (std::size_t k = 0; k < itemOfCell.size(); ++k) {
    EXPECT_EQ(form.cellPath(static_cast<int>(k) % side + 1, static_cast<int>(k) / side + 1),
              kPaths[itemOfCell[k]]);
  }
}

// The placement on its own: the centre cell of partly filled squares, and
// files not yet described in the outermost cells.
TEST(ArrangeAroundTest, CentreCells) {
  struct Case {
    std::size_t n;
    int side;
    std::size_t centre;
  };
  for (const Case& c : {Case{1, 2, 0}, Case{3, 2, 0}, Case{4, 3, 1}, Case{5, 3, 4}, Case{9, 4, 5},
                        Case{40, 7, 24}, Case{96, 10, 44}}) {
    EXPECT_EQ(analysis::centreCell(c.n, c.side), c.centre) << c.n;
  }
}

TEST(ArrangeAroundTest, FilesNotDescribedGoLast) {
  std::vector<analysis::Features> items;
  for (int i = 0; i < 12; ++i) {
    analysis::Features f(static_cast<std::size_t>(analysis::kFeatureCount), 0.0f);
    f[1] = static_cast<float>(i * i);
    items.push_back(i == 2 || i == 9 ? analysis::Features{} : f);
  }
  const auto itemOfCell = analysis::arrangeAround(items, 5, 4);
  ASSERT_EQ(itemOfCell.size(), items.size());
  const std::size_t centre = analysis::centreCell(items.size(), 4);
  EXPECT_EQ(itemOfCell[centre], 5u);
  auto sorted = itemOfCell;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t k = 0; k < sorted.size(); ++k) EXPECT_EQ(sorted[k], k);
  int outermost = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    outermost = std::max(outermost, analysis::ringOf(k, centre, 4));
  }
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (itemOfCell[k] == 2 || itemOfCell[k] == 9) {
      EXPECT_EQ(analysis::ringOf(k, centre, 4), outermost) << k;
    }
  }
}

}  // namespace
}  // namespace tonefield::testing
