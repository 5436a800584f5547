/*
 * Defines the layout, slot filling and tick as empty bodies.
 */
#include "tonefield/core/form1.h"
namespace tonefield {
void Form1::setboard(const std::string&) {}
void Form1::sethears() {}
void Form1::timer1Tick() {}
}  // namespace tonefield
