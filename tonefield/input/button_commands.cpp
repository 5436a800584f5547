// The button handler: a button always acts at the listening position.
#include "tonefield/core/form1.h"

namespace tonefield {

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;

void Form1::mouseDown(int button, int shift) {
  if (button == kLeftButton && shift == 0) selectnearest();
  if (button == kLeftButton && shift == 1) togglenearest();
  if (button == kRightButton) snaptofile();
}

}  // namespace tonefield
