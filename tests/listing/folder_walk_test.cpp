/*
 * Builds a small folder tree on disk, with links, loops, hidden entries and a closed folder, and
 * checks which files walkFolder lists, in which order, and which folders it reports as skipped.
 * Every walk goes through a helper that runs it on a short-lived thread without the power to
 * override file permissions, so the closed folder behaves the same for root and for an ordinary
 * user. The fixture builds the tree anew for each test and removes it afterwards.
 */
#include "platform/listing/folder_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// Takes the power to read any folder from the calling thread alone, so that
// a folder without permissions stays closed to a walk run as root too.
void dropFileOverride() {
  // Pid 0 means the calling thread. Version 3 of this interface spreads the capabilities over two
  // 32-bit words, hence the array of two.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    // The quotient picks the word and the remainder the bit. Clearing the effective set is enough,
    // since that is the one the kernel checks on file access.
    data[cap / 32].effective &= ~(1u << (cap % 32));
  }
  ::syscall(SYS_capset, &header, data);
}

struct Walked {
  std::vector<std::string> paths;
  std::vector<std::string> skipped;
};

Walked walkWithoutOverride(const platform::FileQuery& query) {
  Walked walked;
  // Capabilities belong to a thread, so the test's own thread keeps its power. The join comes
  // before the return, which keeps the captured references valid while the walk runs.
  std::thread([&] {
    dropFileOverride();
    walked.paths = platform::listing::walkFolder(
        query, [&](const std::string& why) { walked.skipped.push_back(why); });
  }).join();
  return walked;
}

// A small sound library:
//   a.wav  Zed.wav  notes.txt  .hidden.wav  .secret/h.wav
//   link.wav -> drums/bass.wav     dir.wav/inside.wav
//   bells/kick.wav  bells/Bell.WAV
//   drums/bass.wav  drums/inner/b-deep.FLAC  drums/loop -> ..  drums/here -> .
//   locked/x.wav (no permissions)
//   outside -> ../elsewhere (e.wav)   again -> ../elsewhere
class FolderWalkTest : public ::testing::Test {
 protected:
  FolderWalkTest() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/folder_walk.XXXXXX";
    base_ = ::mkdtemp(pattern);
    root = base_ + "/library";
    for (const char* folder : {"", "/.secret", "/dir.wav", "/bells", "/drums/inner", "/locked"}) {
      fs::create_directories(root + folder);
    }
    // Lies beside the library, so its file can be reached only through the two links.
    fs::create_directories(base_ + "/elsewhere");
    for (const char* file : {"/a.wav", "/Zed.wav", "/notes.txt", "/.hidden.wav", "/.secret/h.wav",
                             "/dir.wav/inside.wav", "/bells/kick.wav", "/bells/Bell.WAV",
                             "/drums/bass.wav", "/drums/inner/b-deep.FLAC", "/locked/x.wav"}) {
      std::ofstream(root + file) << "x";
    }
    std::ofstream(base_ + "/elsewhere/e.wav") << "x";
    fs::create_symlink("drums/bass.wav", root + "/link.wav");
    fs::create_symlink("..", root + "/drums/loop");
    fs::create_symlink(".", root + "/drums/here");
    fs::create_symlink("../elsewhere", root + "/outside");
    fs::create_symlink("../elsewhere", root + "/again");
    // A link to nothing: it is expected neither among the paths nor among the reports.
    fs::create_symlink("nowhere", root + "/broken.wav");
    ::chmod((root + "/locked").c_str(), 0);
  }
  // The closed folder must be opened again first. Without the override, remove_all could not read
  // it and would throw, and an exception leaving a destructor ends the program.
  ~FolderWalkTest() override {
    ::chmod((root + "/locked").c_str(), 0700);
    fs::remove_all(base_);
  }

  std::string base_;
  std::string root;
};

TEST_F(FolderWalkTest, ListsWhatEachQueryNames) {
  struct Case {
    const char* what;
    const char* prefix;
    std::vector<std::string> suffixes;
    bool recursive;
    std::vector<std::string> paths;
  };
  const std::vector<std::string> wav{".wav"}, sounds{".wav", ".flac"};
  // Hidden files and folders are never expected. A linked file is listed beside its target, as
  // link.wav is beside drums/bass.wav, while a linked folder is entered once. Paths sort without
  // regard to case, with a folder's files at the folder's place: "bells/Bell.WAV" comes before
  // "bells/kick.wav", and "Zed.wav" comes last.
  const Case cases[] = {
      {"one folder, no folder named like a file", "", wav, false, {"a.wav", "link.wav", "Zed.wav"}},
      {"one folder, a prefix in either case", "Z", wav, false, {"Zed.wav"}},
      {"subfolders in place, links followed once",
       "",
       wav,
       true,
       {"a.wav", "again/e.wav", "bells/Bell.WAV", "bells/kick.wav", "dir.wav/inside.wav",
        "drums/bass.wav", "link.wav", "Zed.wav"}},
      {"the prefix on the file's name, not its folder's",
       "b",
       wav,
       true,
       {"bells/Bell.WAV", "drums/bass.wav"}},
      {"a folder's name alone never matches", "d", wav, true, {}},
      {"several suffixes, any case",
       "B",
       sounds,
       true,
       {"bells/Bell.WAV", "drums/bass.wav", "drums/inner/b-deep.FLAC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Walked walked = walkWithoutOverride({root, c.prefix, c.suffixes, c.recursive});
    EXPECT_THAT(walked.paths, ElementsAreArray(c.paths));
  }
}

TEST_F(FolderWalkTest, SkipsLoopsSecondLinksAndUnreadableFoldersWithOneReportEach) {
  const Walked walked = walkWithoutOverride({root, "", {".wav"}, true});
  // The reports come in walk order. "again" sorts before "outside", so it is the one that gets
  // listed and "outside" is the one skipped.
  EXPECT_THAT(walked.skipped,
              ElementsAreArray({
                  "skipping folder " + root + "/drums/here: a link loop",
                  "skipping folder " + root + "/drums/loop: a link loop",
                  "skipping folder " + root + "/locked: Permission denied",
                  "skipping folder " + root + "/outside: already listed as " + root + "/again",
              }));
}

TEST_F(FolderWalkTest, OneFolderReportsNothingAndAMissingFolderListsNothing) {
  // Not recursive, so the loops and the closed folder are not entered and give no reports.
  const Walked walked = walkWithoutOverride({root, "", {".wav"}, false});
  EXPECT_THAT(walked.skipped, ElementsAreArray(std::vector<std::string>{}));
  EXPECT_THAT(walkWithoutOverride({root + "/missing", "", {".wav"}, true}).paths,
              ElementsAreArray(std::vector<std::string>{}));
}

}  // namespace
