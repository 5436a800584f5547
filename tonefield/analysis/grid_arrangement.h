// Places sounds on the board's cells so that similar sounds sit side by side.
#pragma once

#include <cstddef>
#include <vector>

#include "tonefield/analysis/sound_features.h"

namespace tonefield::analysis {

// Returns, for each of the first items.size() cells of a side x side square
// filled row by row, the index of the item that goes there. The same input
// gives the same result on every run.
std::vector<std::size_t> arrangeOnGrid(const std::vector<Features>& items, int side);

// Returns the share of each cell's up to four neighbours (left, right, up,
// down, among the first groupOfCell.size() cells) that hold the same group,
// averaged over the cells that have a neighbour.
double neighbourAgreement(const std::vector<int>& groupOfCell, int side);

}  // namespace tonefield::analysis
