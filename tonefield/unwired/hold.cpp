// The timed wait: returns at the first tick of holder, handling events meanwhile.
#include <climits>

#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {
namespace {

// Converts a wait to whole milliseconds; a negative or NaN wait gives 0 and
// a wait past the timer's range the longest interval it takes.
int waitMs(double seconds) {
  const double ms = roundHalfEven(seconds * 1000);
  if (!(ms > 0)) return 0;
  if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(ms);
}

}  // namespace

void Form1::hold(double seconds) {
  holder->setInterval(waitMs(seconds));
  holder->setEnabled(true);
  // Sleeps between events instead of spinning; holder's own tick wakes it.
  while (holder->interval() > 0 && !programEnded) seams.window.waitAndProcessEvents();
  holder->setEnabled(false);
}

void Form1::holderTick() {
  holder->setInterval(0);
}

}  // namespace tonefield
