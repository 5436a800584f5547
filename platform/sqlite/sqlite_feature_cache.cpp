#include "platform/sqlite/sqlite_feature_cache.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/log_text.h"
#include "platform/sqlite/feature_cache_folder.h"

namespace platform::sqlite {
namespace {

// Bumped whenever the table changes shape: a database of an older version is
// emptied and made again; one of a newer version is left to the newer program.
constexpr int kSchemaVersion = 1;

constexpr char kCreateSchema[] =
    "DROP TABLE IF EXISTS sounds;"
    "CREATE TABLE sounds(path TEXT PRIMARY KEY NOT NULL, size INTEGER NOT NULL,"
    " modified_ns INTEGER NOT NULL, feature_version INTEGER NOT NULL,"
    " features BLOB NOT NULL) WITHOUT ROWID;";

// The file itself is damaged: it may be set aside.
bool isDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Another connection holds the database past the wait: the file is sound and
// in use, and is left alone.
bool isBusy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Which file a path names, to tell whether it is still the one opened.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> fileIdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// Holds an exclusive flock on the cache folder while it lives, so that two
// caches (in one process or two) never open the database while the other
// sets it aside: the file a cache opened is then the one it later finds at
// the path, or not. It is held only around an open or a rename, never while
// SQLite waits for a lock. Without it (the folder cannot be opened) the
// caller goes on unguarded.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  int prepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

std::string nowSuffix() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

class SqliteFeatureCache final : public FeatureCache {
 public:
  SqliteFeatureCache(std::string folder, CacheWarning warn)
      : folder_(std::move(folder)), warn_(std::move(warn)) {
    if (!warn_) {
      warn_ = [](const std::string& line) {
        std::fprintf(stderr, "tonefield: %s\n", logText(line).c_str());
      };
    }
    if (!folder_.empty()) path_ = folder_ + "/" + kFeatureCacheFile;
  }
  ~SqliteFeatureCache() override { close(); }

  std::map<std::string, CachedFeatures> loadAll(int featureVersion) override {
    std::map<std::string, CachedFeatures> rows;
    if (!ready()) return rows;
    const int rc = readRows(featureVersion, rows);
    if (rc != SQLITE_OK) {
      rows.clear();
      if (isDamage(rc)) {
        startAnew(sqlite3_errstr(rc));
      } else if (isBusy(rc)) {
        goWithoutInUse(rc);
      }
    }
    return rows;
  }

  void store(int featureVersion,
             const std::vector<std::pair<std::string, CachedFeatures>>& rows) override {
    if (rows.empty() || !ready()) return;
    int rc = writeRows(featureVersion, rows);
    // A damaged database is replaced and written again; a full disk keeps nothing.
    if (isDamage(rc) && startAnew(sqlite3_errstr(rc))) rc = writeRows(featureVersion, rows);
    if (isBusy(rc)) {
      goWithoutInUse(rc);
    }
  }

 private:
  enum class State { kUnopened, kOpen, kOff };

  // What opening the database found: rc is SQLITE_OK or the failing code;
  // newerSchema is the schema version of a database made by a newer program
  // (left as it is), else 0.
  struct Opened {
    int rc = SQLITE_OK;
    int newerSchema = 0;
    bool ok() const { return rc == SQLITE_OK && newerSchema == 0; }
  };

  // Opens the database at the first call; false when there is no cache.
  bool ready() {
    if (state_ == State::kUnopened) state_ = openFirst() ? State::kOpen : State::kOff;
    return state_ == State::kOpen;
  }

  bool openFirst() {
    if (folder_.empty()) {
      warn_(
          "no folder for the sound cache (neither XDG_CACHE_HOME nor HOME is set); "
          "running without a cache");
      return false;
    }
    if (const int e = makePrivateFolder(folder_)) {
      warn_("cannot make the sound cache folder " + folder_ + ": " + std::strerror(e) +
            "; running without a cache");
      return false;
    }
    // As the caller is, not as its real user: root without the power to
    // override permissions must see a read-only folder as read-only.
    if (::faccessat(AT_FDCWD, folder_.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      warn_("cannot write the sound cache folder " + folder_ + ": " + std::strerror(errno) +
            "; running without a cache");
      return false;
    }
    const Opened opened = openDatabase();
    if (opened.ok()) return true;
    if (isDamage(opened.rc)) return startAnew(sqlite3_errstr(opened.rc));
    if (isBusy(opened.rc)) {
      goWithoutInUse(opened.rc);
    } else {
      goWithout("the sound cache " + path_ + " cannot be used (" + whyNot(opened) + ")");
    }
    return false;
  }

  static std::string whyNot(const Opened& opened) {
    if (opened.newerSchema) {
      return "it has schema version " + std::to_string(opened.newerSchema) +
             ", newer than this program's " + std::to_string(kSchemaVersion) + "; left as it is";
    }
    return sqlite3_errstr(opened.rc);
  }

  // Closes the database for the rest of the run and says why, once.
  void goWithout(const std::string& why) {
    close();
    state_ = State::kOff;
    warn_(why + "; running without a cache");
  }

  // Another program holds the database: it is left to that program, whole
  // and under its name, and this run goes on without it.
  void goWithoutInUse(int rc) {
    goWithout("the sound cache " + path_ + " is in use by another program (" + sqlite3_errstr(rc) +
              ")");
  }

  // Opens path_ and brings it to this schema. The version is read and the
  // table made in one write transaction: of two caches opening a new file at
  // once, the second finds the first one's table and keeps it.
  Opened openDatabase() {
    close();
    {
      // Not while another cache sets the file aside: the file opened is the
      // one whose identity is kept.
      const FolderLock lock(folder_);
      const int rc = sqlite3_open_v2(
          path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
          nullptr);
      if (rc != SQLITE_OK) return {rc};
      openedFile_ = fileIdOf(path_);
    }
    sqlite3_busy_timeout(db_, kFeatureCacheLockWaitMs);
    if (sqlite3_db_readonly(db_, "main") == 1) return {SQLITE_READONLY};
    // Sorting and the like stay in memory: nothing is written outside the folder.
    int rc = sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return {rc};
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return {rc};
    Opened opened = bringToSchema();
    if (opened.ok()) opened.rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (!opened.ok()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return opened;
  }

  // Inside the write transaction: checks the version and the table, and makes
  // them again when they are older or not whole.
  Opened bringToSchema() {
    int version = -1;
    {
      Statement read(db_, "PRAGMA user_version");
      if (!read.ok()) return {read.prepareCode()};
      const int rc = sqlite3_step(read.get());
      if (rc != SQLITE_ROW) return {rc};
      version = sqlite3_column_int(read.get(), 0);
    }
    if (version > kSchemaVersion) return {SQLITE_OK, version};
    if (version == kSchemaVersion) {
      // The version alone does not prove the table is there and whole; a
      // missing or misshapen one (SQLITE_ERROR) is made again.
      const Statement probe(
          db_, "SELECT path, size, modified_ns, feature_version, features FROM sounds");
      if (probe.prepareCode() != SQLITE_ERROR) return {probe.prepareCode()};
    }
    int rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
      const std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
      rc = sqlite3_exec(db_, setVersion.c_str(), nullptr, nullptr, nullptr);
    }
    return {rc};
  }

  // Moves the damaged database (and its journal) aside and makes a new one;
  // says so once. Returns whether the new one is open.
  bool startAnew(const std::string& why) {
    close();
    if (setAsideOnce_) {
      state_ = State::kOff;  // failing again: the place itself is at fault
      return false;
    }
    setAsideOnce_ = true;
    std::string aside;
    {
      const FolderLock lock(folder_);
      // Another cache that found the same damage may have set the file aside
      // and made a new one already: that one is not this cache's to move.
      if (openedFile_ && fileIdOf(path_) == openedFile_) {
        aside = path_ + ".set-aside-" + nowSuffix();
        for (int n = 2; std::filesystem::exists(aside); ++n) {
          aside = path_ + ".set-aside-" + nowSuffix() + "-" + std::to_string(n);
        }
        if (std::rename(path_.c_str(), aside.c_str()) != 0) {
          warn_("the sound cache " + path_ + " cannot be used (" + why +
                ") nor set aside; running without a cache");
          state_ = State::kOff;
          return false;
        }
        for (const char* companion : {"-journal", "-wal", "-shm"}) {
          const std::string from = path_ + companion;
          if (std::filesystem::exists(from)) std::rename(from.c_str(), (aside + companion).c_str());
        }
      }
    }
    const Opened opened = openDatabase();
    if (!opened.ok()) {
      close();
      warn_("the sound cache " + path_ + " cannot be used (" + why + ")" +
            (aside.empty() ? "" : "; set aside as " + aside) + "; a new one fails too (" +
            whyNot(opened) + "); running without a cache");
      state_ = State::kOff;
      return false;
    }
    // A file set aside by another cache was reported by that one.
    if (!aside.empty()) {
      warn_("the sound cache " + path_ + " cannot be used (" + why + "); set aside as " + aside +
            " and made anew");
    }
    state_ = State::kOpen;
    return true;
  }

  int readRows(int featureVersion, std::map<std::string, CachedFeatures>& rows) {
    Statement select(db_,
                     "SELECT path, size, modified_ns, features FROM sounds"
                     " WHERE feature_version = ?1");
    if (!select.ok()) return select.prepareCode();
    sqlite3_bind_int(select.get(), 1, featureVersion);
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      sqlite3_stmt* s = select.get();
      const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      const int pathBytes = sqlite3_column_bytes(s, 0);
      const void* blob = sqlite3_column_blob(s, 3);
      const auto blobBytes = static_cast<std::size_t>(sqlite3_column_bytes(s, 3));
      if (!path || blobBytes % sizeof(float) != 0) continue;
      CachedFeatures row;
      row.stamp = FileStamp{sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)};
      row.features.resize(blobBytes / sizeof(float));
      if (blobBytes) std::memcpy(row.features.data(), blob, blobBytes);
      rows[std::string(path, static_cast<std::size_t>(pathBytes))] = std::move(row);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Writes every row in one transaction, or none.
  int writeRows(int featureVersion,
                const std::vector<std::pair<std::string, CachedFeatures>>& rows) {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    {
      Statement insert(db_,
                       "INSERT OR REPLACE INTO sounds(path, size, modified_ns, feature_version,"
                       " features) VALUES (?1, ?2, ?3, ?4, ?5)");
      rc = insert.prepareCode();
      for (std::size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
        const auto& [path, row] = rows[i];
        sqlite3_stmt* s = insert.get();
        sqlite3_bind_text(s, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 2, row.stamp.sizeBytes);
        sqlite3_bind_int64(s, 3, row.stamp.modifiedNs);
        sqlite3_bind_int(s, 4, featureVersion);
        sqlite3_bind_blob(s, 5, row.features.data(),
                          static_cast<int>(row.features.size() * sizeof(float)), SQLITE_STATIC);
        rc = sqlite3_step(s);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
      }
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }

  void close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  std::string folder_;
  std::string path_;
  CacheWarning warn_;
  sqlite3* db_ = nullptr;
  std::optional<FileId> openedFile_;  // the file db_ was opened on
  State state_ = State::kUnopened;
  bool setAsideOnce_ = false;
};

}  // namespace

std::unique_ptr<FeatureCache> makeSqliteFeatureCache(std::string folder, CacheWarning warn) {
  return std::make_unique<SqliteFeatureCache>(std::move(folder), std::move(warn));
}

}  // namespace platform::sqlite
