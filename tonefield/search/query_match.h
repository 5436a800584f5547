// Matching a search query against the files of the board, by words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonefield::search {

// A query split into its words, each folded to lower case (ASCII letters
// only; other bytes are compared as they are).
class Query {
 public:
  explicit Query(std::string_view text);
  // True when the query holds no word: it then matches no file.
  bool empty() const { return words_.empty(); }
  const std::vector<std::string>& words() const { return words_; }
  // True when every word occurs, without regard to case, in relativePath:
  // the file's folder path below the opened folder and its name
  // ("drums/808/snare 01.wav"). The search keys type no '/', so a typed
  // word occurs in the name or in the folder path, never across the two.
  bool matches(std::string_view relativePath) const;

 private:
  std::vector<std::string> words_;
  mutable std::string folded_;  // reused by matches, so a search allocates little
};

// The text lower-cased as a query's words are.
std::string folded(std::string_view text);

}  // namespace tonefield::search
