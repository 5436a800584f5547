// The edge cue: a soft bump from the side of the board's margin that the
// tick's clamp met, once per contact.
#include "tonefield/core/form1.h"

namespace tonefield {
namespace {

constexpr double kCueVolume = -600;                     // below the files, which play up to 0
constexpr double kPanBySide[] = {-10000, 10000, 0, 0};  // left, right, top, bottom

}  // namespace

void Form1::edgeCue(double unclampedX, double unclampedY) {
  if (options.strict || options.edgeCueSound.empty()) return;
  const bool hit[] = {unclampedX<cursorX, unclampedX> cursorX,
                      unclampedY<cursorY, unclampedY> cursorY};
  const double line[] = {cursorX, cursorX, cursorY, cursorY};
  for (int side = 0; side < 4; ++side) {
    if (hit[side]) {
      if (!edgePressed[side]) makesound(options.edgeCueSound, kCueVolume, kPanBySide[side]);
      edgePressed[side] = true;
      edgeAt[side] = line[side];
    } else if (edgePressed[side] && line[side] != edgeAt[side]) {
      // The position has come off the margin: the next contact sounds again.
      edgePressed[side] = false;
    }
  }
}

}  // namespace tonefield
