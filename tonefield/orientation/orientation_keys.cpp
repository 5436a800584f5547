// What a listener who cannot see asks: where am I, what is playing, what have
// I picked, which keys are there.
#include "tonefield/core/form1.h"

namespace tonefield {

void Form1::sayKeys() {}
void Form1::sayHere() {}
void Form1::sayPlaying() {}
void Form1::saySelection() {}
void Form1::sayBoard() {}
void Form1::toggleSteadyPointer() {}

}  // namespace tonefield
