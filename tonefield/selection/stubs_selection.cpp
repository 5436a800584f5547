/*
 * Empty bodies for the selection methods: calling them changes no state.
 */
#include "tonefield/core/form1.h"
namespace tonefield {
void Form1::selectnearest() {}
void Form1::togglenearest() {}
void Form1::toclipboard() {}
}  // namespace tonefield
