// The SQLite feature cache on a temporary folder: what it keeps, what it
// forgets, and how it survives a damaged, locked, newer or read-only store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <thread>

#include "platform/fake/fake_sound_reader.h"
#include "platform/sqlite/feature_cache_folder.h"
#include "platform/sqlite/sqlite_feature_cache.h"
#include "tonefield/arrangement/arrangement_job.h"

namespace {

namespace fs = std::filesystem;
using platform::CachedFeatures;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

using Rows = std::vector<std::pair<std::string, CachedFeatures>>;

// Runs work on a thread without the power to override file permissions, so a
// read-only folder stays read-only to a test run as root.
void withoutFileOverride(const std::function<void()>& work) {
  std::thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
      for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
      }
      ::syscall(SYS_capset, &header, data);
    }
    work();
  }).join();
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The sqlite3 shell as another program on the database, fed its statements
// one at a time; it stops at the first error (-bail).
class SqliteShell {
 public:
  SqliteShell(const std::string& database, std::string marker) : marker_(std::move(marker)) {
    ::unlink(marker_.c_str());
    pipe_ = ::popen(("exec sqlite3 -bail '" + database + "'").c_str(), "w");
  }
  ~SqliteShell() {
    if (pipe_) ::pclose(pipe_);
    ::unlink(marker_.c_str());
  }
  SqliteShell(const SqliteShell&) = delete;
  SqliteShell& operator=(const SqliteShell&) = delete;

  void send(const std::string& sql) {
    ASSERT_NE(pipe_, nullptr);
    std::fputs((sql + "\n").c_str(), pipe_);
    std::fflush(pipe_);
  }
  // Waits until the shell has run everything sent so far; false if it ended
  // (a statement failed) first.
  bool waitLocked() {
    send(".system touch '" + marker_ + "'");
    for (int i = 0; i < 3000; ++i) {
      if (fs::exists(marker_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Commits and ends the shell; its exit status (0 when the commit held).
  int commit() {
    send("COMMIT;");
    const int status = ::pclose(pipe_);
    pipe_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string marker_;
  FILE* pipe_ = nullptr;
};

class FeatureCacheTest : public ::testing::Test {
 protected:
  FeatureCacheTest() {
    char pattern[] = "/tmp/feature_cache.XXXXXX";
    base_ = ::mkdtemp(pattern);
    folder = base_ + "/cache/tonefield";
    file = folder + "/" + platform::sqlite::kFeatureCacheFile;
  }
  ~FeatureCacheTest() override {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, ignored);
    fs::remove_all(base_, ignored);
  }

  std::unique_ptr<platform::FeatureCache> open() {
    return platform::sqlite::makeSqliteFeatureCache(
        folder, [this](const std::string& l) { lines.push_back(l); });
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> setAside() const {
    std::vector<std::string> names;
    for (const auto& n : folderEntries()) {
      if (n != platform::sqlite::kFeatureCacheFile) names.push_back(n);
    }
    return names;
  }
  // Runs sql on a connection of the test's own.
  void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
  }
  int userVersion() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    const int version = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return version;
  }

  int tableCount() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1, &s,
                       nullptr);
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return count;
  }
  static ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  const Rows rows{{"/lib/kick.wav", {{1200, 1'700'000'000'123'456'789}, {1.5f, -2.0f, 0.25f}}},
                  {"/lib/it's \"odd\"; DROP TABLE sounds;.wav", {{7, 42}, {3.0f}}}};
  std::string folder, file;
  std::vector<std::string> lines;

 private:
  std::string base_;
};

TEST_F(FeatureCacheTest, KeepsDescriptionsBetweenRunsInAPrivateFolder) {
  open()->store(1, rows);
  const auto loaded = open()->loadAll(1);
  ASSERT_THAT(loaded, SizeIs(2));
  for (const auto& [path, row] : rows) {
    ASSERT_TRUE(loaded.count(path)) << path;
    EXPECT_EQ(loaded.at(path).stamp, row.stamp);
    EXPECT_EQ(loaded.at(path).features, row.features);
  }
  EXPECT_THAT(open()->loadAll(2), IsEmpty());
  EXPECT_THAT(lines, IsEmpty());
  // Nothing but the database, in folders only the user may enter.
  EXPECT_THAT(folderEntries(), ElementsAre(platform::sqlite::kFeatureCacheFile));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(fs::path(folder).parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);
}

TEST_F(FeatureCacheTest, AStoredPathReplacesItsOlderVersion) {
  auto cache = open();
  cache->store(1, rows);
  cache->store(1, {{rows[0].first, {{1300, 5}, {9.0f}}}});
  const auto loaded = open()->loadAll(1);
  ASSERT_THAT(loaded, SizeIs(2));
  EXPECT_EQ(loaded.at(rows[0].first).stamp, (platform::FileStamp{1300, 5}));
  EXPECT_THAT(loaded.at(rows[0].first).features, ElementsAre(9.0f));
}

// An older schema is made again; a newer one belongs to a newer program and
// is left exactly as it was, the run going on without a cache.
TEST_F(FeatureCacheTest, AnOlderSchemaIsMadeAgainAndANewerOneLeftAlone) {
  struct Case {
    int version;
    bool madeAgain;
  };
  for (const Case c : {Case{0, true}, Case{2, false}, Case{99, false}}) {
    SCOPED_TRACE(c.version);
    fs::remove_all(folder);
    lines.clear();
    open()->store(1, rows);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, ("PRAGMA user_version = " + std::to_string(c.version)).c_str());
    sqlite3_close(db);
    const std::string before = readAll(file);

    auto cache = open();
    EXPECT_THAT(cache->loadAll(1), IsEmpty());
    cache->store(1, {{"/lib/new.wav", {{1, 1}, {1.0f}}}});
    if (c.madeAgain) {
      EXPECT_EQ(userVersion(), 1);
      EXPECT_THAT(lines, IsEmpty());
      EXPECT_THAT(open()->loadAll(1), ElementsAre(::testing::Key("/lib/new.wav")));
    } else {
      EXPECT_THAT(cache->loadAll(1), IsEmpty());
      cache.reset();
      EXPECT_THAT(lines, ElementsAre("the sound cache " + file +
                                     " cannot be used (it has schema "
                                     "version " +
                                     std::to_string(c.version) +
                                     ", newer than this program's 1; left as it is); running "
                                     "without a cache"));
      EXPECT_EQ(userVersion(), c.version);
      EXPECT_EQ(readAll(file), before);
    }
    EXPECT_THAT(setAside(), IsEmpty());
  }
}

// A file that is no database, and a database whose pages were overwritten.
TEST_F(FeatureCacheTest, ADamagedDatabaseIsSetAsideAndMadeAnew) {
  const std::vector<std::function<void()>> damages{
      [&] { std::ofstream(file, std::ios::binary) << std::string(5000, 'x'); },
      [&] {
        Rows many;
        for (int i = 0; i < 400; ++i) {
          many.push_back({"/lib/" + std::to_string(i), {{i, i}, std::vector<float>(36, 1.0f)}});
        }
        open()->store(1, many);
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096 + 20);
        f << std::string(20000, '\x5a');
      }};
  for (std::size_t k = 0; k < damages.size(); ++k) {
    SCOPED_TRACE(k);
    fs::remove_all(folder);
    platform::sqlite::makePrivateFolder(folder);
    lines.clear();
    damages[k]();
    const std::string damaged = readAll(file);

    auto cache = open();
    EXPECT_THAT(cache->loadAll(1), IsEmpty());
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_THAT(lines[0], StartsWith("the sound cache " + file + " cannot be used ("));
    EXPECT_THAT(lines[0], HasSubstr("made anew"));
    ASSERT_THAT(setAside(), SizeIs(1));
    EXPECT_THAT(setAside()[0],
                StartsWith(std::string(platform::sqlite::kFeatureCacheFile) + ".set-aside-"));
    EXPECT_EQ(readAll(folder + "/" + setAside()[0]), damaged);

    cache->store(1, rows);
    EXPECT_THAT(open()->loadAll(1), SizeIs(2));
    EXPECT_THAT(lines, SizeIs(1));
  }
}

// Another program (the sqlite3 shell) holding a write lock on the cache, taken
// before the cache is opened, between opening and a read, or between a read
// and a write: the run goes on without a cache and says so once, the file is
// neither renamed nor changed under the holder, and the holder's commit
// keeps its row.
TEST_F(FeatureCacheTest, ADatabaseLockedByAnotherProgramIsLeftToIt) {
  using Step = std::function<void(platform::FeatureCache&)>;
  struct Case {
    const char* when;
    Step beforeLock;
    const char* begin;
    Step underLock;
  };
  const CachedFeatures lockedOut{{9, 9}, {9.0f}};
  const Step nothing = [](platform::FeatureCache&) {};
  const Step load = [](platform::FeatureCache& c) { EXPECT_THAT(c.loadAll(1), IsEmpty()); };
  const Step write = [&](platform::FeatureCache& c) { c.store(1, {{"/lib/late.wav", lockedOut}}); };
  const Case cases[] = {
      {"at open", nothing, "BEGIN IMMEDIATE", load},
      {"on a read", [&](platform::FeatureCache& c) { c.store(1, {rows[0]}); }, "BEGIN EXCLUSIVE",
       load},
      {"on a write", [&](platform::FeatureCache& c) { EXPECT_THAT(c.loadAll(1), SizeIs(2)); },
       "BEGIN IMMEDIATE", write},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    fs::remove_all(folder);
    lines.clear();
    open()->store(1, rows);
    const ino_t inode = inodeOf(file);
    ASSERT_NE(inode, 0u);

    auto cache = open();
    c.beforeLock(*cache);
    SqliteShell holder(file, folder + "/../locked");
    holder.send(std::string(c.begin) +
                ";\nINSERT INTO sounds VALUES ('/other/run.wav', 5, 6, 1, x'0000803f');");
    ASSERT_TRUE(holder.waitLocked());
    c.underLock(*cache);
    ASSERT_THAT(lines, ElementsAre("the sound cache " + file +
                                   " is in use by another program (database is locked); "
                                   "running without a cache"));
    // Gone for the run: no more tries, nothing more said.
    write(*cache);
    EXPECT_THAT(cache->loadAll(1), IsEmpty());
    EXPECT_THAT(lines, SizeIs(1));

    EXPECT_EQ(holder.commit(), 0);
    EXPECT_THAT(folderEntries(), ElementsAre(platform::sqlite::kFeatureCacheFile));
    EXPECT_EQ(inodeOf(file), inode);
    const auto kept = open()->loadAll(1);
    EXPECT_THAT(kept, SizeIs(3));
    EXPECT_TRUE(kept.count("/other/run.wav"));
    EXPECT_FALSE(kept.count("/lib/late.wav"));
    EXPECT_THAT(lines, SizeIs(1));
  }
}

// Two caches opening one new file at once: the second finds the first one's
// table inside its own write transaction and keeps it with its rows.
TEST_F(FeatureCacheTest, TwoCachesMakingOneNewFileKeepOneTableAndEveryRow) {
  constexpr int kRounds = 40;
  constexpr int kRowsEach = 30;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(folder);
    std::vector<std::string> said[2];
    std::latch start(2);
    const auto run = [&](int who) {
      Rows mine;
      for (int i = 0; i < kRowsEach; ++i) {
        mine.push_back({"/lib/" + std::to_string(who) + "/" + std::to_string(i), {{i, i}, {1.0f}}});
      }
      auto cache = platform::sqlite::makeSqliteFeatureCache(
          folder, [&said, who](const std::string& l) { said[who].push_back(l); });
      start.arrive_and_wait();
      cache->store(1, mine);
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    EXPECT_THAT(said[0], IsEmpty());
    EXPECT_THAT(said[1], IsEmpty());
    ASSERT_THAT(open()->loadAll(1), SizeIs(2 * kRowsEach));
    EXPECT_EQ(tableCount(), 1);
    EXPECT_EQ(userVersion(), 1);
  }
}

// A cache whose damaged file another cache has already set aside: the new
// file at the path is not its to move. It goes on with that one, silently,
// since the other said it.
TEST_F(FeatureCacheTest, AFileSetAsideByAnotherCacheIsNotMovedAgain) {
  auto first = open();
  first->store(1, {rows[0]});
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(5000, 'x');
  open()->store(1, {rows[1]});
  ASSERT_THAT(lines, SizeIs(1));
  ASSERT_THAT(setAside(), SizeIs(1));

  first->store(1, {rows[0]});
  EXPECT_THAT(lines, SizeIs(1));
  ASSERT_THAT(setAside(), SizeIs(1));
  EXPECT_EQ(readAll(folder + "/" + setAside()[0]), std::string(5000, 'x'));
  EXPECT_THAT(open()->loadAll(1), SizeIs(2));
}

// The stress test of the folder lock: two caches finding one damaged file at
// once set it aside once, go on with the same new database, and only the
// one that moved it says so.
TEST_F(FeatureCacheTest, TwoCachesFindingOneDamagedFileSetItAsideOnce) {
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(folder);
    platform::sqlite::makePrivateFolder(folder);
    std::ofstream(file, std::ios::binary) << std::string(5000, 'x');
    std::vector<std::string> said[2];
    std::latch start(2);
    const auto run = [&](int who) {
      auto cache = platform::sqlite::makeSqliteFeatureCache(
          folder, [&said, who](const std::string& l) { said[who].push_back(l); });
      start.arrive_and_wait();
      cache->store(1, {rows[static_cast<std::size_t>(who)]});
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    EXPECT_EQ(said[0].size() + said[1].size(), 1u);
    ASSERT_THAT(setAside(), SizeIs(1));
    EXPECT_EQ(readAll(folder + "/" + setAside()[0]), std::string(5000, 'x'));
    EXPECT_THAT(open()->loadAll(1), SizeIs(2));
  }
}

TEST_F(FeatureCacheTest, AReadOnlyFolderMeansNoCacheAndOneLine) {
  open()->store(1, rows);
  const std::string before = readAll(file);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  withoutFileOverride([&] {
    auto cache = open();
    EXPECT_THAT(cache->loadAll(1), IsEmpty());
    cache->store(1, {{"/lib/new.wav", {{1, 1}, {1.0f}}}});
    EXPECT_THAT(cache->loadAll(1), IsEmpty());
  });
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_EQ(lines[0], "cannot write the sound cache folder " + folder +
                          ": Permission denied; running without a cache");
  EXPECT_THAT(folderEntries(), ElementsAre(platform::sqlite::kFeatureCacheFile));
  EXPECT_EQ(readAll(file), before);
}

TEST_F(FeatureCacheTest, AFolderThatCannotBeMadeMeansNoCacheAndOneLine) {
  platform::sqlite::makePrivateFolder(fs::path(folder).parent_path());
  fs::permissions(fs::path(folder).parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  withoutFileOverride([&] {
    auto cache = open();
    cache->store(1, rows);
    EXPECT_THAT(cache->loadAll(1), IsEmpty());
  });
  fs::permissions(fs::path(folder).parent_path(), fs::perms::owner_all);
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_EQ(lines[0], "cannot make the sound cache folder " + folder +
                          ": Permission denied; running without a cache");
  EXPECT_FALSE(fs::exists(folder));
}

TEST(FeatureCacheFolderTest, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string folder;
  };
  const Case cases[] = {
      {"/x/cache", "/home/u", "/x/cache/tonefield"},
      {"relative/cache", "/home/u", "/home/u/.cache/tonefield"},
      {"", "/home/u", "/home/u/.cache/tonefield"},
      {nullptr, "/home/u", "/home/u/.cache/tonefield"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::sqlite::featureCacheFolder(c.xdg, c.home), c.folder)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(FeatureCacheFolderTest, WithoutAFolderTheCacheSaysSoOnce) {
  std::vector<std::string> lines;
  auto cache = platform::sqlite::makeSqliteFeatureCache(
      "", [&](const std::string& l) { lines.push_back(l); });
  cache->store(1, {{"/a.wav", {{1, 1}, {1.0f}}}});
  EXPECT_THAT(cache->loadAll(1), IsEmpty());
  EXPECT_THAT(lines, SizeIs(1));
}

// The analysis with the real cache: a second run describes only the files
// that are new or whose size or modification time changed.
TEST_F(FeatureCacheTest, AReopenedLibraryDescribesOnlyNewAndChangedFiles) {
  platform::fake::FakeSoundReader reader;
  const auto tone = [](float level) {
    return platform::DecodedSound{8000, 1, 8000, std::vector<float>(8000, level)};
  };
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    paths.push_back("/lib/" + std::to_string(i) + ".wav");
    reader.sounds[paths.back()] = {{100 + i, 1000 + i}, tone(0.1f * static_cast<float>(i + 1))};
  }
  const auto describedInANewRun = [&] {
    auto cache = open();
    tonefield::ArrangementJob job(reader, cache.get());
    const int before = reader.reads;
    job.start({paths, 3});
    job.wait();
    EXPECT_TRUE(job.takeResult().has_value());
    return reader.reads - before;
  };
  EXPECT_EQ(describedInANewRun(), 6);
  EXPECT_EQ(describedInANewRun(), 0);

  reader.sounds[paths[1]].stamp.sizeBytes += 1;
  reader.sounds[paths[2]].stamp.modifiedNs += 1;
  paths.push_back("/lib/new.wav");
  reader.sounds[paths.back()] = {{1, 1}, tone(0.9f)};
  EXPECT_EQ(describedInANewRun(), 3);
  EXPECT_EQ(describedInANewRun(), 0);
  EXPECT_THAT(lines, IsEmpty());
}

}  // namespace
