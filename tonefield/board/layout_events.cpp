// A layout is one step. The layout lets pending window events run once, so
// that the window stays responsive; what those events ask for (keys, buttons,
// pointer moves, finished analysis) waits until the layout has ended and then
// runs in the order it came. Run in the middle, a letter key would lay out a
// board inside the other layout, which would then go on with the listing the
// inner one left behind, and an arrangement would fill the hearing slots from
// cells about to be rewritten.
#include "tonefield/core/form1.h"

namespace tonefield {

bool Form1::deferDuringLayout(std::function<void()> event) {
  if (layoutsRunning == 0) return false;
  deferredEvents.push_back(std::move(event));
  return true;
}

void Form1::runDeferredEvents() {
  // A layout started by a deferred event ends here too; the drain that
  // started it goes on with the rest, so the order holds.
  if (drainingDeferred) return;
  drainingDeferred = true;
  while (!deferredEvents.empty() && !programEnded) {
    std::function<void()> event = std::move(deferredEvents.front());
    deferredEvents.pop_front();
    event();
  }
  deferredEvents.clear();
  drainingDeferred = false;
}

}  // namespace tonefield
