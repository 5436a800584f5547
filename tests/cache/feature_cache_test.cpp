// The SQLite feature cache on a temporary folder: what it keeps, what it
// forgets, and how it survives a damaged, locked or read-only store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

TEST_F(FeatureCacheTest, ADatabaseOfAnotherSchemaVersionIsMadeAgain) {
  open()->store(1, rows);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  exec(db, "PRAGMA user_version = 99");
  sqlite3_close(db);

  auto cache = open();
  EXPECT_THAT(cache->loadAll(1), IsEmpty());
  EXPECT_EQ(userVersion(), 1);
  cache->store(1, {rows[1]});
  EXPECT_THAT(open()->loadAll(1), SizeIs(1));
  EXPECT_THAT(lines, IsEmpty());
  EXPECT_THAT(setAside(), IsEmpty());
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

TEST_F(FeatureCacheTest, ADatabaseLockedByAnotherProgramIsSetAside) {
  open()->store(1, rows);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  exec(holder, "BEGIN EXCLUSIVE; DELETE FROM sounds;");

  auto cache = open();
  EXPECT_THAT(cache->loadAll(1), IsEmpty());
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_THAT(lines[0], HasSubstr("set aside as"));
  cache->store(1, {rows[0]});
  EXPECT_THAT(open()->loadAll(1), SizeIs(1));
  // The holder still has its own database, under the other name.
  exec(holder, "ROLLBACK");
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(holder, "SELECT count(*) FROM sounds", -1, &count, nullptr);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 2);
  sqlite3_finalize(count);
  sqlite3_close(holder);
  EXPECT_THAT(lines, SizeIs(1));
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
