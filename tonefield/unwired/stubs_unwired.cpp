/*
 * Empty bodies for the phrase, effect, wait and mouse methods: each returns at once, leaving
 * queue, voices and timer untouched.
 */
#include "tonefield/core/form1.h"
namespace tonefield {
void Form1::saynumber(double) {}
void Form1::saycoords(double, double) {}
void Form1::makesound(const std::string&, double, double) {}
void Form1::hold(double) {}
void Form1::holderTick() {}
void Form1::pressmouse(int) {}
void Form1::releasemouse(int) {}
void Form1::clickmouse(int) {}
void Form1::doubleclickmouse(int) {}
}  // namespace tonefield
