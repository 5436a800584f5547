/*
 * Lists the files of a folder, and of its subfolders when the query is recursive, by walking depth
 * first. For each folder, walk opens a descriptor, read turns it into names and kinds, and
 * nameOrder gives the order in which files are appended and subfolders entered. One Walk serves
 * one listing, since its results and its record of entered folders build up across the recursion.
 */
#include "platform/listing/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "platform/listing/name_order.h"

namespace platform::listing {
namespace {

char lowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Compares only the first b.size() characters, so a must have at least that many; callers check
// the length first. Only ASCII letters fold.
bool sameWithoutCase(const char* a, const std::string& b) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// Tests the name alone, before any system call: most names of a large
// folder are settled here.
bool nameMatches(const char* name, std::size_t length, const FileQuery& query) {
  if (length < query.prefix.size() || !sameWithoutCase(name, query.prefix)) return false;
  return std::any_of(query.suffixes.begin(), query.suffixes.end(), [&](const std::string& suffix) {
    // Adding both lengths keeps prefix and suffix from sharing characters: with prefix "ab" and
    // suffix "b.wav", "ab.wav" has 6 characters, not the 7 needed, and fails.
    return length >= query.prefix.size() + suffix.size() &&
           sameWithoutCase(name + length - suffix.size(), suffix);
  });
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

enum class Kind { kFile, kFolder };

// Parallel lists: kinds[i] belongs to names[i], so both must grow together. Sorting yields indexes
// and leaves them aligned.
struct Entries {
  std::vector<std::string> names;
  std::vector<Kind> kinds;
};

using FolderId = std::pair<dev_t, ino_t>;

class Walk {
 public:
  Walk(const FileQuery& query, const SkipReport& skipped) : query_(query), skipped_(skipped) {}

  std::vector<std::string> run() {
    walk(query_.folder, {}, true);
    return std::move(found_);
  }

 private:
  void walk(const std::string& path, const std::string& relative, bool top) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      // An unreadable top folder gives an empty list without a report.
      if (!top) skip(path, std::strerror(errno));
      return;
    }
    struct stat info {};
    if (query_.recursive && ::fstat(fd, &info) == 0) {
      const FolderId id{info.st_dev, info.st_ino};
      // Tested before entered_, which holds the ancestors too; the other way round, a loop would
      // be reported as a second link.
      if (std::find(ancestors_.begin(), ancestors_.end(), id) != ancestors_.end()) {
        ::close(fd);
        skip(path, "a link loop");
        return;
      }
      if (const auto earlier = entered_.find(id); earlier != entered_.end()) {
        ::close(fd);
        skip(path, "already listed as " + earlier->second);
        return;
      }
      entered_.emplace(id, path);
    }
    // The descriptor is closed by the time read returns, so a deep tree does not hold one open per
    // level.
    Entries entries = read(fd);
    if (!query_.recursive) {
      // Only files: no folder to enter, so the order is the names' own.
      for (std::size_t i : nameOrder(entries.names)) found_.push_back(std::move(entries.names[i]));
      return;
    }
    ancestors_.emplace_back(info.st_dev, info.st_ino);
    for (std::size_t i : nameOrder(entries.names)) {
      if (entries.kinds[i] == Kind::kFile) {
        found_.push_back(relative + entries.names[i]);
      } else {
        // With relative "x/" and the subfolder "y", the files below get the prefix "x/y/".
        walk(joined(path, entries.names[i]), relative + entries.names[i] + "/", false);
      }
    }
    ancestors_.pop_back();
  }

  // Reads the wanted entries of the open folder fd and closes it. Uses the
  // entry's type where the file system gives it, and looks at the file
  // itself only for links and unknown types.
  Entries read(int fd) {
    Entries entries;
    // On success the stream owns fd and closedir closes it; on failure fd must be closed here.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      // Also drops "." and "..", which would otherwise be followed as subfolders.
      if (name[0] == '.') continue;
      const std::size_t length = std::strlen(name);
      const bool wanted = nameMatches(name, length, query_);
      // In a recursive walk an unwanted name may still be a folder to enter, so its type is
      // needed.
      if (!wanted && !query_.recursive) continue;
      unsigned char type = entry->d_type;
      if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat info {};
        // Flag 0 follows the link; a dangling one fails and is left out.
        if (::fstatat(::dirfd(dir), name, &info, 0) != 0) continue;
        type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
      }
      if (type == DT_REG && wanted) {
        entries.names.emplace_back(name, length);
        entries.kinds.push_back(Kind::kFile);
      } else if (type == DT_DIR && query_.recursive) {
        entries.names.emplace_back(name, length);
        entries.kinds.push_back(Kind::kFolder);
      }
    }
    ::closedir(dir);
    return entries;
  }

  void skip(const std::string& path, const std::string& why) {
    if (skipped_) skipped_("skipping folder " + path + ": " + why);
  }

  const FileQuery& query_;
  const SkipReport& skipped_;
  std::vector<std::string> found_;
  std::vector<FolderId> ancestors_;
  std::map<FolderId, std::string> entered_;
};

}  // namespace

std::vector<std::string> walkFolder(const FileQuery& query, const SkipReport& skipped) {
  return Walk(query, skipped).run();
}

}  // namespace platform::listing
