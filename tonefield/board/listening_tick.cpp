// The listening tick: turns the listening position into volume and pan of the
// held files, starts and stops them, and refills free slots.
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {
namespace {

constexpr double kMargin = 300;
constexpr double kSilentVolume = -5000;
// Board units over which volume falls from full to silent and pan turns from
// centre to full.
constexpr double kHearingRadius = 500;

}  // namespace

// A slot loaded while its file was the nearest free one, and never heard
// because the position moved on before the file came within range, would
// otherwise hold that file for good: four such slots leave no slot for the
// file under the position, and the board falls silent. Such a slot gives way
// to a free file nearer than its own; the file it held is then free again but
// farther, so the same file is never reloaded tick after tick. The search is
// made again only when the position, the held cells or the board have changed
// since the last one: a still listener's idle slots cost no search.
bool Form1::aNearerFileIsFree(double ownDistance) const {
  FreeFileSearch& last = lastFreeFileSearch;
  if (!last.made || last.x != cursorX || last.y != cursorY || last.cols != hearCol ||
      last.rows != hearRow || last.board != boardEdits) {
    last = {true, cursorX, cursorY, hearCol, hearRow, boardEdits, nearestFreeFile()};
  }
  const CellRef nearer = last.result;
  if (!nearer.found()) return false;
  return boardDistance(cursorX - cellX(nearer.col, nearer.row),
                       cursorY - cellY(nearer.col, nearer.row)) < ownDistance;
}

void Form1::timer1Tick() {
  centermouse();

  const double unclampedX = cursorX, unclampedY = cursorY;
  if (cursorX < -kMargin) cursorX = -kMargin;
  if (cursorY < -kMargin) cursorY = -kMargin;
  if (cursorX > cellX(lastCol, lastRow) + kMargin) cursorX = cellX(lastCol, lastRow) + kMargin;
  if (cursorY > cellY(lastCol, lastRow) + kMargin) cursorY = cellY(lastCol, lastRow) + kMargin;
  edgeCue(unclampedX, unclampedY);

  for (int i = 0; i < kHearingSlots; ++i) {
    if (hearCol[i] != -1) {
      const double dx = cursorX - cellX(hearCol[i], hearRow[i]);
      const double dy = cursorY - cellY(hearCol[i], hearRow[i]);
      const double d = boardDistance(dx, dy);
      double volume = (-5000 * d) / kHearingRadius - extraDamp;
      if (volume > 0) volume = 0;
      if (volume < kSilentVolume) volume = kSilentVolume;
      setvol(i, volume + loudnessOffset(i));
      double pan = (-10000 * dx) / kHearingRadius;
      if (pan < -10000) pan = -10000;
      if (pan > 10000) pan = 10000;
      setpan(i, pan);
      if (voice[i]) {
        if (voice[i]->status() == 0 && volume > kSilentVolume) voice[i]->play(true);
        if (voice[i]->status() != 0 && volume <= kSilentVolume) {
          voice[i]->stop();
          hearCol[i] = -1;
        }
      }
      // Still held and silent means idle here: a playing voice at this volume
      // was just stopped and released.
      if (hearCol[i] != -1 && volume <= kSilentVolume && aNearerFileIsFree(d)) hearCol[i] = -1;
    }
    if (hearCol[i] == -1) sethears();
  }
}

}  // namespace tonefield
