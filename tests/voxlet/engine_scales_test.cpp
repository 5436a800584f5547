/*
 * Checks how one volume and one rate are converted to the figures of eSpeak and Speech Dispatcher,
 * and how long speaking a text may take. Each table value is used as both volume and rate, so a
 * row covers four conversions.
 */
#include "platform/speech/engine_scales.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace {

using namespace platform::speech;

// Dispatcher volume is twice the value less 100, so 10 gives -80; its rate is ten times the value,
// held within -100 to 100. Negative volumes count as 0.
struct ScaleRow {
  int value;
  int espeakVolume, espeakWpm, dispatcherVolume, dispatcherRate;
};

// Columns: the value used as volume and as rate, then each engine's figure.
constexpr std::array<ScaleRow, 8> kScales{{
    {0, 0, 175, -100, 0},
    {2, 2, 218, -96, 20},
    {10, 10, 450, -80, 100},
    {-10, 0, 80, -100, -100},
    {-5, 0, 101, -100, -50},
    {50, 50, 450, 0, 100},
    {100, 100, 450, 100, 100},
    {INT_MAX, 200, 450, 100, 100},
}};

TEST(EngineScalesTest, MapsVolumeAndRateToEachEngine) {
  for (const auto& row : kScales) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(espeakVolume(row.value), row.espeakVolume);
    EXPECT_EQ(espeakWordsPerMinute(row.value), row.espeakWpm);
    EXPECT_EQ(dispatcherVolume(row.value), row.dispatcherVolume);
    EXPECT_EQ(dispatcherRate(row.value), row.dispatcherRate);
  }
  // Ten times INT_MIN does not fit an int, so this checks the lower limit at its extreme.
  EXPECT_EQ(dispatcherRate(INT_MIN), -100);
  EXPECT_EQ(espeakWordsPerMinute(INT_MIN), 80);
}

TEST(EngineScalesTest, TimeLimitGrowsWithTheText) {
  EXPECT_EQ(speakTimeLimit(0).count(), 5000);
  // 5000 ms plus 200 for each byte: 21 bytes add 4200.
  EXPECT_EQ(speakTimeLimit(21).count(), 9200);
  // The README's example; the length counts bytes, so "ñ" counts twice.
  EXPECT_EQ(speakTimeLimit(std::string("drum selected, 3").size()).count(), 8200);
  // The literal is split because a hex escape would take the "a" of "and" as another digit. Its 7
  // bytes add 1400 ms.
  EXPECT_EQ(speakTimeLimit(std::string("\xc3\xb1"
                                       "and"
                                       "\xc3\xba")
                               .size())
                .count(),
            6400);
}

}  // namespace
