/*
 * Maps rate and volume onto each engine's range through one clamping helper, and derives a
 * speaking deadline from text length.
 */
#include "platform/speech/engine_scales.h"

#include <algorithm>
#include <cmath>

namespace platform::speech {
namespace {

// Mirrors espeakRATE_MINIMUM and espeakRATE_MAXIMUM of speak_lib.h.
constexpr double kEspeakMinWpm = 80;
constexpr double kEspeakMaxWpm = 450;
constexpr double kEspeakNormalWpm = 175;
constexpr double kEspeakMaxVolume = 200;

// Clamps before the cast because converting an out-of-range double to int is undefined.
int clampToInt(double value, double low, double high) {
  return static_cast<int>(std::clamp(value, low, high));
}

}  // namespace

int espeakVolume(int volume) {
  return clampToInt(volume, 0, kEspeakMaxVolume);
}

int espeakWordsPerMinute(int rate) {
  // Clamps the exponent first so huge rates cannot overflow.
  const double steps = std::clamp(static_cast<double>(rate), -100.0, 100.0);
  // Rate 10 gives 525, cut to 450; rate -10 gives 58, raised to 80.
  const double wpm = kEspeakNormalWpm * std::pow(3.0, steps / 10.0);
  return clampToInt(std::round(wpm), kEspeakMinWpm, kEspeakMaxWpm);
}

int dispatcherVolume(int volume) {
  // Doubles keep extreme volumes from overflowing int; 50 becomes 0.
  return clampToInt(2.0 * volume - 100.0, -100, 100);
}

int dispatcherRate(int rate) {
  return clampToInt(10.0 * rate, -100, 100);
}

std::chrono::milliseconds speakTimeLimit(std::size_t textBytes) {
  return std::chrono::milliseconds(5000 + 200 * static_cast<long long>(textBytes));
}

}  // namespace platform::speech
