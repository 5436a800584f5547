/*
 * Splits a query at blanks into lower-cased words and tests a path by looking for each word as a
 * substring, in whatever order; both sides pass through the same fold, which makes the comparison
 * ignore ASCII case.
 */
#include "tonefield/search/query_match.h"

#include <algorithm>

namespace tonefield::search {
namespace {

char foldedChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::string folded(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), foldedChar);
  return out;
}

Query::Query(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && isBlank(text[k])) ++k;
    const std::size_t start = k;
    while (k < text.size() && !isBlank(text[k])) ++k;
    if (k > start) words_.push_back(folded(text.substr(start, k - start)));
  }
}

bool Query::matches(std::string_view relativePath) const {
  // all_of over no words gives true, so without this line a blank query would match every path.
  if (words_.empty()) return false;
  folded_.assign(relativePath);
  std::transform(folded_.begin(), folded_.end(), folded_.begin(), foldedChar);
  return std::all_of(words_.begin(), words_.end(), [this](const std::string& word) {
    return folded_.find(word) != std::string::npos;
  });
}

}  // namespace tonefield::search
