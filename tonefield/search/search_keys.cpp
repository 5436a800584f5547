// Search by words: '/' opens a query, typed keys build it, Enter runs it over
// the files on the board, '.' and ',' walk the matches.
#include <algorithm>
#include <string_view>

#include "platform/input_codes.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"
#include "tonefield/search/query_match.h"

namespace tonefield {
namespace {

using namespace platform::input;

// The character a key types into a query, or 0: letters (folded to lower
// case, with any modifier, as the filter keys take them), main digits, Space
// and '-'.
char typedChar(int keyCode) {
  if (keyCode >= 'A' && keyCode <= 'Z') return static_cast<char>(keyCode - 'A' + 'a');
  if (keyCode >= '0' && keyCode <= '9') return static_cast<char>(keyCode);
  if (keyCode == kKeySpace) return ' ';
  if (keyCode == kKeyMinus) return '-';
  return 0;
}

// The file's path below the opened folder: its cell path less the folder.
std::string_view relativePath(const Form1& f, const std::string& cellPath) {
  const std::size_t prefix = f.File1.path.size() + 1;
  return std::string_view(cellPath).substr(std::min(prefix, cellPath.size()));
}

// The matches of query on the board, row by row.
std::vector<CellRef> matchesOnBoard(const Form1& f, const search::Query& query) {
  std::vector<CellRef> found;
  if (query.empty()) return found;
  for (int r = 1; r <= f.boardSide; ++r) {
    for (int c = 1; c <= f.boardSide; ++c) {
      const std::string& path = f.cellPath(c, r);
      if (!path.empty() && query.matches(relativePath(f, path))) found.push_back({c, r});
    }
  }
  return found;
}

std::string matchCount(std::size_t n) {
  if (n == 0) return "No match";
  if (n == 1) return "1 match";
  return decimal(static_cast<long long>(n)) + " matches";
}

}  // namespace

void Form1::startSearch() {
  searchTyping = true;
  searchText.clear();
  announce("Search");
}

void Form1::cancelSearch() {
  searchTyping = false;
  searchText.clear();
  announce("Search cancelled");
}

bool Form1::typeIntoSearch(int keyCode, int shift) {
  if (!searchTyping) return false;
  if (keyCode == kKeyEnter && shift == 0) {
    runSearch();
    return true;
  }
  if (keyCode == kKeyBackspace) {
    if (!searchText.empty()) searchText.pop_back();
  } else if (const char ch = typedChar(keyCode)) {
    searchText.push_back(ch);
  } else {
    return false;
  }
  // The query so far; blanks alone say nothing, so an empty one says "Search".
  announce(search::Query(searchText).empty() ? std::string("Search") : searchText);
  return true;
}

void Form1::runSearch() {
  searchTyping = false;
  searchQuery = searchText;
  searchText.clear();
  searchMatches = matchesOnBoard(*this, search::Query(searchQuery));
  searchAt = 0;
  const std::string count = matchCount(searchMatches.size());
  if (searchMatches.empty()) {
    announce(count);
    return;
  }
  const CellRef first = searchMatches.front();
  cursorX = cellX(first.col, first.row);
  cursorY = cellY(first.col, first.row);
  if (namesOnArrival()) {
    speakArrival(count + ", " + nameToSay(cellPath(first.col, first.row)));
  } else {
    announce(count);
  }
}

void Form1::stepMatch(int direction) {
  const std::size_t n = searchMatches.size();
  if (n == 0) {
    announce("No match");
    return;
  }
  searchAt = (searchAt + n + (direction > 0 ? 1 : n - 1)) % n;
  const CellRef m = searchMatches[searchAt];
  cursorX = cellX(m.col, m.row);
  cursorY = cellY(m.col, m.row);
  const std::string text = nameToSay(cellPath(m.col, m.row)) + ", " +
                           decimal(static_cast<long long>(searchAt + 1)) + " of " +
                           decimal(static_cast<long long>(n));
  if (namesOnArrival()) {
    speakArrival(text);
  } else {
    announce(text);
  }
}

std::string Form1::currentMatchPath() const {
  if (searchMatches.empty()) return {};
  const CellRef at = searchMatches[searchAt];
  return cellPath(at.col, at.row);
}

void Form1::refreshMatches(const std::string& onPath) {
  if (searchMatches.empty()) return;
  searchMatches = matchesOnBoard(*this, search::Query(searchQuery));
  searchAt = 0;
  for (std::size_t k = 0; k < searchMatches.size(); ++k) {
    if (cellPath(searchMatches[k].col, searchMatches[k].row) == onPath) {
      searchAt = k;
      break;
    }
  }
}

}  // namespace tonefield
