// The edge cue: a soft bump from the side of the board's margin that the
// tick's clamp met, once per contact. It is on with --edge-cue or after F8.
// The bump is made in memory: the program writes no file for it.
#include <cmath>
#include <numbers>
#include <vector>

#include "tonefield/core/form1.h"

namespace tonefield {
namespace {

constexpr double kCueVolume = -600;                     // below the files, which play up to 0
constexpr double kPanBySide[] = {-10000, 10000, 0, 0};  // left, right, top, bottom

// The cue's voice file: not a path (no slash), so no file's voice is taken for it.
constexpr const char* kCueName = "edge cue";

// A soft, low bump: a 180 Hz sine that rises in 3 ms and dies away with a
// 20 ms time constant, 90 ms in all, at 48 kHz.
constexpr int kCueRate = 48000;
constexpr double kFrequency = 180;
constexpr double kAttackS = 0.003;
constexpr double kDecayS = 0.020;
constexpr double kLengthS = 0.090;
constexpr double kPeak = 0.6;

const std::vector<float>& bump() {
  static const std::vector<float> samples = [] {
    const int n = static_cast<int>(kLengthS * kCueRate);
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kCueRate;
      const double rise = t < kAttackS ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / kAttackS) : 1;
      const double fade = std::exp(-t / kDecayS);
      s[static_cast<std::size_t>(i)] =
          static_cast<float>(kPeak * rise * fade * std::sin(2 * std::numbers::pi * kFrequency * t));
    }
    return s;
  }();
  return samples;
}

// Plays the bump on the next effect voice, loading it there only once.
void playBump(Form1& f, double pan) {
  const int v = f.nextEffectVoice();
  if (f.voiceFile[v] != kCueName) {
    f.voice[v] = f.soundDevice->loadFrames(kCueName, bump(), 1, kCueRate);
    f.voiceFile[v] = kCueName;
  }
  f.setvol(v, kCueVolume);
  f.setpan(v, pan);
  f.voice[v]->play(false);
}

}  // namespace

void Form1::toggleEdgeCue() {
  options.edgeCue = !options.edgeCue;
  // Contacts from before count for nothing: the next push against a margin sounds.
  edgePressed = {};
  announce(options.edgeCue ? "Edge cue on" : "Edge cue off");
}

void Form1::edgeCue(double unclampedX, double unclampedY) {
  if (options.strict || !options.edgeCue) return;
  const bool hit[] = {unclampedX<cursorX, unclampedX> cursorX,
                      unclampedY<cursorY, unclampedY> cursorY};
  const double line[] = {cursorX, cursorX, cursorY, cursorY};
  for (int side = 0; side < 4; ++side) {
    if (hit[side]) {
      if (!edgePressed[side]) playBump(*this, kPanBySide[side]);
      edgePressed[side] = true;
      edgeAt[side] = line[side];
    } else if (edgePressed[side] && line[side] != edgeAt[side]) {
      // The position has come off the margin: the next contact sounds again.
      edgePressed[side] = false;
    }
  }
}

}  // namespace tonefield
