/*
 * Gives Form1's input methods inert bodies; linking the working definitions as well would define
 * them twice.
 */
#include "tonefield/core/form1.h"
namespace tonefield {
void Form1::centermouse() {}
void Form1::MoveMouseCursor(std::int32_t, std::int32_t, platform::WindowHandle) {}
void Form1::mouseMove(double, double) {}
void Form1::keyDown(int, int) {}
void Form1::mouseDown(int, int) {}
CellRef Form1::nearestcell() const { return {}; }
// A default CellRef fails found(), so sayArrival says nothing.
CellRef Form1::nearestfile() const { return {}; }
void Form1::snaptofile() {}
}  // namespace tonefield
