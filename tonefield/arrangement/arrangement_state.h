// Shared by the arrangement's operations: the state, made on first use.
#pragma once

#include "tonefield/arrangement/sound_arrangement.h"
#include "tonefield/core/form1.h"

namespace tonefield {

// Returns the main window's arrangement state, starting it from the options.
SoundArrangement& arrangementOf(Form1& form);

// The listing on the board now: the paths in name order.
std::vector<std::string> listedPaths(const SoundArrangement& a);

// Puts file itemOfCell[k] of the name order into cell k, row by row.
void placeCells(Form1& form, const std::vector<std::size_t>& itemOfCell);

// As placeCells, keeping the position on its file: when the file nearest the
// position moves to another cell, the position moves with it. The search's
// matches follow the new cell order.
void placeCellsKeepingFile(Form1& form, const std::vector<std::size_t>& itemOfCell);

// Stops the hearing slots and fills them anew from the rearranged cells.
void rehear(Form1& form);

// Starts describing (and arranging) a listing, or queues it behind the job
// that runs. Returns false when there is no analysis.
bool requestAnalysis(Form1& form, ArrangementRequest request);

// True when every file of the listing on the board has been described.
bool allDescribed(const SoundArrangement& a);

// Arranges the board around a.likePath (analysis::arrangeAround), moves the
// position onto it in the centre cell and says so. like_this.cpp.
void placeLike(Form1& form);

// F5 after F12: the board goes back to the order before the first F12, the
// position staying on its file.
void returnFromLike(Form1& form);

// "n" as announced: the share of the running job done, in whole percent.
std::string percentDone(const SoundArrangement& a);

}  // namespace tonefield
