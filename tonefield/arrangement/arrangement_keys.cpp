// The board's order (by name or by sound) and loudness matching of previews.
#include "tonefield/core/form1.h"

namespace tonefield {

void Form1::toggleArrangement() {}
void Form1::toggleLoudnessMatching() {}

}  // namespace tonefield
