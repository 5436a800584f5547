/*
 * Checks which sound files Form1 queues to speak numbers and coordinates. The form appends paths
 * to List1, and words() cuts each path down to its word so that the tables can list plain words.
 * The form only appends, so the table loops clear List1 before each row; otherwise a row would
 * also see the words of the rows before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

using Words = std::vector<std::string>;

struct PhrasesTest : ::testing::Test {
  // The folder starts every queued path, and words() checks for it, so it is set before any phrase
  // is made.
  void SetUp() override { form.programFolder = "/w"; }

  // The queue's entries as the word between "/w/sounds/" and ".wav".
  Words words() const {
    Words out;
    const std::string prefix = "/w/sounds/", suffix = ".wav";
    for (const auto& path : form.List1) {
      // These checks are EXPECT because a fatal ASSERT can only be used in a function that returns
      // void.
      EXPECT_EQ(path.rfind(prefix, 0), 0u) << path;
      EXPECT_GE(path.size(), prefix.size() + suffix.size()) << path;
      EXPECT_EQ(path.substr(path.size() - suffix.size()), suffix) << path;
      // For "/w/sounds/90.wav", 16 characters less 10 of prefix and 4 of suffix leave "90".
      out.push_back(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
    }
    return out;
  }

  platform::fake::FakePlatform fake;
  tonefield::Form1 form{fake.seams()};
};

struct NumberCase {
  const char* name;
  double temp;
  Words words;
};

// Zero groups are left out, and 0 itself is spoken as "0". The fraction is rounded to tenths on
// its own without a carry, so 0.96 gives "point", "10". 1999.5 rounds to 2000 and counts 2
// thousands, leaving nothing more to say, while 1998.5 rounds to the even 1998 and counts 1.
// Negative and non-finite numbers queue nothing.
const NumberCase kNumbers[] = {
    {"zero", 0, {"0"}},
    {"negative zero", -0.0, {"0"}},
    {"unit", 7, {"7"}},
    {"teen", 15, {"15"}},
    {"ten", 10, {"10"}},
    {"round tens", 20, {"20"}},
    {"tens and unit", 95, {"90", "5"}},
    {"hundred", 100, {"1", "hundred"}},
    {"thousand", 1000, {"1", "thousand"}},
    {"hundred twenty thousand", 120000, {"1", "hundred", "20", "thousand"}},
    {"million", 1000000, {"1", "million"}},
    {"every group",
     1234567,
     {"1", "million", "2", "hundred", "30", "4", "thousand", "5", "hundred", "60", "7"}},
    {"one decimal", 2.5, {"2", "point", "5"}},
    {"decimal rounds half to even", 2.25, {"2", "point", "2"}},
    {"fraction rounding up to one", 0.96, {"point", "10"}},
    {"tens test on the fraction", 29.99, {"20", "9", "point", "10"}},
    {"thousands count rounds up", 1999.5, {"2", "thousand"}},
    {"thousands count rounds to even",
     1998.5,
     {"1", "thousand", "9", "hundred", "90", "8", "point", "5"}},
    {"hundreds count rounds up", 999.5, {"10", "hundred"}},
    {"negative", -5, {}},
    {"negative fraction", -0.5, {}},
    // A count of millions is spoken as the thousands step speaks its count.
    {"twenty million", 20000000, {"20", "million"}},
    {"largest count below a thousand millions",
     999999999,
     {"9", "hundred", "90", "9", "million", "9", "hundred", "90", "9", "thousand", "9", "hundred",
      "90", "9"}},
    {"beyond 32 bits",
     4294967296,
     {"4", "thousand", "2", "hundred", "90", "4", "million", "9", "hundred", "60", "7", "thousand",
      "2", "hundred", "90", "6"}},
    {"million millions", 1e12, {"1", "million", "million"}},
    {"thousand million millions", 1e15, {"1", "thousand", "million", "million"}},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), {}},
    {"infinity", std::numeric_limits<double>::infinity(), {}},
    {"minus infinity", -std::numeric_limits<double>::infinity(), {}},
};

TEST_F(PhrasesTest, SaynumberSpeaksEachGroup) {
  for (const auto& c : kNumbers) {
    SCOPED_TRACE(c.name);
    form.List1.clear();
    form.saynumber(c.temp);
    EXPECT_EQ(words(), c.words);
  }
}

TEST_F(PhrasesTest, SaynumberAppendsAfterWhatTheQueueHolds) {
  form.saynumber(7);
  form.saynumber(95);
  EXPECT_THAT(words(), ::testing::ElementsAre("7", "90", "5"));
}

TEST_F(PhrasesTest, HugeNumbersUseOnlyKnownWords) {
  // Neither "0" nor "point" is in the set, so a spoken zero group or a fraction would fail too.
  const std::set<std::string> known = {
      "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",       "9",        "10",
      "11", "12", "13", "14", "15", "16", "17", "18",      "19",       "20",
      "30", "40", "50", "60", "70", "80", "90", "hundred", "thousand", "million"};
  // The last value is 2 to the power 63, one past the largest signed 64-bit integer: the literal
  // has no exact double and rounds to 2 to the power 53.
  for (double temp : {1e300, std::numeric_limits<double>::max(), 9007199254740993.0 * 1024}) {
    SCOPED_TRACE(temp);
    form.List1.clear();
    form.saynumber(temp);
    const Words got = words();
    // An empty queue would pass the loop below without checking a word.
    ASSERT_FALSE(got.empty());
    for (const auto& w : got) EXPECT_TRUE(known.count(w)) << w;
  }
}

struct CoordsCase {
  const char* name;
  double tempa, tempb;
  Words words;
};

// With lastRow at 5 the row word is 5 less tempb: row 2 gives "3" and row 5 gives "0". Whole
// columns from 1 to 19 take the letters a to s; columns 0, 20 and 2.5 have no letter, and only the
// row is spoken.
const CoordsCase kCoords[] = {
    {"lettered column", 3, 2, {"c", "3"}},
    {"column without letter", 20, 1, {"4"}},
    {"last lettered column on the last row", 19, 5, {"s", "0"}},
    {"first column", 1, 1, {"a", "4"}},
    {"column zero", 0, 4, {"1"}},
    {"fractional column", 2.5, 1, {"4"}},
};

TEST_F(PhrasesTest, SaycoordsSpeaksLetterAndRowFromTheBottom) {
  form.lastRow = 5;
  for (const auto& c : kCoords) {
    SCOPED_TRACE(c.name);
    form.List1.clear();
    form.saycoords(c.tempa, c.tempb);
    EXPECT_EQ(words(), c.words);
  }
}

}  // namespace
