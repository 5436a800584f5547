/*
 * Follows voxlet's arguments from argv to the voice: joining them, splitting the text into volume,
 * rate and words, reading the numbers, and driving the speech service. The fake service adds one
 * letter to calls for each step and keeps the values it received. The tests can therefore check
 * the order of steps, where a failure stops them, and that bad arguments reach no engine.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <clocale>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fake/fake_speech.h"
#include "voxlet/arguments.h"
#include "voxlet/speak_program.h"

namespace {

using voxlet::Outcome;

struct Row {
  const char* argumentText;
  Outcome outcome;
  std::optional<int> volume;  // what the voice received; unset when untouched
  std::optional<int> rate;
  std::optional<std::string> spoken;
};

// Every argument text voxlet must handle, in the C locale.
const std::array<Row, 19> kRows{{
    {"100,2,Goodbye", Outcome::spoken, 100, 2, "Goodbye"},
    {"100,2,Gun, shot selected, 3", Outcome::spoken, 100, 2, "Gun, shot selected, 3"},
    {"   100,2,Hi   ", Outcome::spoken, 100, 2, "Hi"},
    {"100, 2, Hi", Outcome::spoken, 100, 2, " Hi"},
    {"100.9,2.5,Hi", Outcome::spoken, 100, 2, "Hi"},
    {"100,-2.5,Hi", Outcome::spoken, 100, -3, "Hi"},
    {"100,2,", Outcome::spoken, 100, 2, ""},
    {"100,2,Showing all, 12 files", Outcome::spoken, 100, 2, "Showing all, 12 files"},
    {"\t100,2,Hi\t", Outcome::spoken, 100, 2, "Hi\t"},
    {" 50 ,\t-1 ,Hi", Outcome::spoken, 50, -1, "Hi"},
    {"Hi", Outcome::badArguments, {}, {}, {}},
    {"100,Hi", Outcome::badArguments, {}, {}, {}},
    {"100,2", Outcome::badArguments, {}, {}, {}},
    {",2,Hi", Outcome::badArguments, {}, {}, {}},
    {"abc,2,Hi", Outcome::badArguments, {}, {}, {}},
    {"100,,Hi", Outcome::badArguments, {}, {}, {}},
    {"100,2x,Hi", Outcome::badArguments, {}, {}, {}},
    {"inf,2,Hi", Outcome::badArguments, {}, {}, {}},
    {"0x10,2,Hi", Outcome::badArguments, {}, {}, {}},
}};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace; without
// it a failure would show the row as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
  *out << '"' << row.argumentText << '"';
}

class ArgumentTextTest : public testing::TestWithParam<Row> {};

TEST_P(ArgumentTextTest, SetsAndSpeaksOrTouchesNoEngine) {
  const Row& row = GetParam();
  platform::fake::FakeSpeechService speech;
  const auto result = voxlet::speakArgumentText(row.argumentText, speech);
  EXPECT_EQ(result.outcome, row.outcome);
  EXPECT_EQ(result.reason.empty(), row.outcome == Outcome::spoken);
  if (row.outcome == Outcome::spoken) {
    // The rate is set before the volume, although the text names the volume first.
    EXPECT_EQ(speech.calls, "crvs");  // create, rate, volume, speak
  } else {
    // The arguments are checked in full before an engine is created.
    EXPECT_TRUE(speech.untouched());
  }
  // For a bad row these optionals are empty, so a value that reached the voice would fail here as
  // well.
  EXPECT_EQ(speech.volume, row.volume);
  EXPECT_EQ(speech.rate, row.rate);
  EXPECT_EQ(speech.spoken, row.spoken);
}

INSTANTIATE_TEST_SUITE_P(Table, ArgumentTextTest, testing::ValuesIn(kRows));

// Converting a double outside int's range is undefined in C++, so the value has to be limited
// before the conversion.
TEST(ArgumentTextTest, HugeNumbersSaturateInsteadOfOverflowing) {
  const auto parsed = voxlet::parseArguments("1e30,-1e30,Hi");
  const auto& arguments = std::get<voxlet::Arguments>(parsed);
  EXPECT_EQ(arguments.volume, INT_MAX);
  EXPECT_EQ(arguments.rate, INT_MIN);
}

// Joins two texts with a NUL byte between them.
std::string withNul(const std::string& before, const std::string& after) {
  // The NUL is added as a char; inside a C string it would end the text.
  return before + '\0' + after;
}

TEST(ArgumentTextTest, NulInsideANumberFieldIsNotANumber) {
  int floored = 0;
  EXPECT_FALSE(voxlet::readNumberField(withNul("2", "5"), floored));
  // A C number reader stops at the NUL and would see a complete "2 "; the whole field must be
  // judged instead.
  EXPECT_FALSE(voxlet::readNumberField(withNul("2 ", ""), floored));
  // The volume 100.9 is valid here, so the error has to name the rate.
  const auto parsed = voxlet::parseArguments(withNul("100.9,2.", "5,Hi"));
  ASSERT_TRUE(std::holds_alternative<voxlet::ArgumentError>(parsed));
  EXPECT_EQ(std::get<voxlet::ArgumentError>(parsed), voxlet::ArgumentError::badRate);
}

TEST(ArgumentTextTest, JoinsArgumentsWithSingleBlanks) {
  const char* argv[] = {"voxlet", "100,2,Showing", "all,", "12", "files"};
  // The program name is skipped, and the text the shell split at blanks comes back as one.
  EXPECT_EQ(voxlet::joinArguments(5, argv), "100,2,Showing all, 12 files");
  const char* alone[] = {"voxlet"};
  EXPECT_EQ(voxlet::joinArguments(1, alone), "");
}

// Sets LC_NUMERIC for one test and puts the previous one back.
class NumericLocale {
 public:
  // A null name only asks for the current locale. The answer is copied because a later setlocale
  // call may overwrite it.
  explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    active_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  // Runs on an early return too, so a skipped or failed test leaves no locale behind for the next
  // one.
  ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

TEST(ArgumentTextTest, ReadsNumbersWithTheUsersDecimalComma) {
  NumericLocale german("de_DE.UTF-8");
  if (!german.active()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  // Commas still split the fields, so a decimal comma cannot reach a number;
  // a decimal point is not a number there.
  platform::fake::FakeSpeechService speech;
  // With a decimal comma in force, the point in 100.9 makes the volume unreadable.
  EXPECT_EQ(voxlet::speakArgumentText("100.9,2,Hi", speech).outcome, Outcome::badArguments);
  EXPECT_TRUE(speech.untouched());
  int floored = 0;
  ASSERT_TRUE(voxlet::readNumberField(" 100,9 ", floored));
  EXPECT_EQ(floored, 100);
  ASSERT_TRUE(voxlet::readNumberField("-2,5", floored));
  EXPECT_EQ(floored, -3);
  EXPECT_FALSE(voxlet::readNumberField("2.5", floored));
}

// One fault of the service and the steps reached by then: calls is "crvs" cut off after the
// failing step.
struct FailureRow {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*arrange)(platform::fake::FakeSpeechService&);
  Outcome outcome;
  const char* calls;
};

const std::array<FailureRow, 4> kFailures{{
    {"NoEngine", [](auto& s) { s.noEngine = true; }, Outcome::noEngine, "c"},
    {"RateRefused", [](auto& s) { s.refuseRate = true; }, Outcome::settingRefused, "cr"},
    {"VolumeRefused", [](auto& s) { s.refuseVolume = true; }, Outcome::settingRefused, "crv"},
    {"SpeakFails", [](auto& s) { s.failSpeak = true; }, Outcome::speakFailed, "crvs"},
}};

void PrintTo(const FailureRow& row, std::ostream* out) {
  *out << row.name;
}

class ServiceFailureTest : public testing::TestWithParam<FailureRow> {};

TEST_P(ServiceFailureTest, StopsAtTheFailingStep) {
  platform::fake::FakeSpeechService speech;
  GetParam().arrange(speech);
  // The arguments are valid, so the failure can only come from the service.
  const auto result = voxlet::speakArgumentText("100,2,Goodbye", speech);
  EXPECT_EQ(result.outcome, GetParam().outcome);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(speech.calls, GetParam().calls);
  // In the SpeakFails row speak is called, yet nothing may count as spoken.
  EXPECT_FALSE(speech.spoken.has_value());
}

// GoogleTest needs unique parameter names without blanks or punctuation, which limits what a row's
// name may be.
INSTANTIATE_TEST_SUITE_P(Table, ServiceFailureTest, testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(HelpTest, OnlyALoneHelpOptionAsksForHelp) {
  struct Case {
    std::vector<const char*> argv;
    bool help;
  };
  // Help is asked for only when the option is the sole argument and matches in full;
  // "100,2,--help" is text to speak.
  const Case cases[] = {
      {{"voxlet", "--help"}, true},
      {{"voxlet", "-h"}, true},
      {{"voxlet", "100,2,--help"}, false},
      {{"voxlet", "--help", "x"}, false},
      {{"voxlet"}, false},
      {{"voxlet", "--helpx"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(voxlet::asksForHelp(static_cast<int>(c.argv.size()), c.argv.data()), c.help)
        << c.argv.back();
  }
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(std::string(voxlet::helpText()).rfind("Usage: voxlet VOLUME,RATE,TEXT\n", 0), 0u);
}

}  // namespace
