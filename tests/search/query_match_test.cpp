#include "tonefield/search/query_match.h"

#include <gtest/gtest.h>

namespace tonefield::search {
namespace {

struct MatchCase {
  const char* query;
  const char* path;
  bool matches;
};
constexpr MatchCase kCases[] = {
    {"snare", "snare_01.wav", true},
    {"snare", "808/snare 01.wav", true},
    {"ick", "kick.wav", true},  // a word may lie anywhere in the name
    // A word in the folder path below the opened folder.
    {"808", "808/snare 01.wav", true},
    {"acoustic", "kits/acoustic/kick 04.wav", true},
    // Case, either side.
    {"SNARE", "808/Snare 01.wav", true},
    {"bd_", "808/BD_01.wav", true},
    {"Kick", "VP KICK.wav", true},
    // Several words: every one, in the name or in the folder, in any order.
    {"808 snare", "808/snare 01.wav", true},
    {"snare 808", "808/snare 01.wav", true},
    {"kick acoustic", "acoustic/Kick 04.wav", true},
    {"  kick   04 ", "Kick 04.wav", true},
    {"kick acoustic", "electro/Kick 04.wav", false},
    {"808 snare", "808/bd_01.wav", false},
    // No match.
    {"kick", "808/snare.wav", false},
    {"kicks", "kick.wav", false},
    // An empty query matches nothing.
    {"", "kick.wav", false},
    {"   ", "kick.wav", false},
};

TEST(QueryMatch, EveryWordOccursInTheNameOrTheFolderWithoutRegardToCase) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("'") + c.query + "' in " + c.path);
    EXPECT_EQ(Query(c.query).matches(c.path), c.matches);
  }
}

TEST(QueryMatch, SplitsIntoFoldedWords) {
  EXPECT_EQ(Query(" Kick  ACOUSTIC ").words(), (std::vector<std::string>{"kick", "acoustic"}));
  EXPECT_TRUE(Query(" \t").empty());
}

}  // namespace
}  // namespace tonefield::search
