// Places sounds on the board around one of them: that sound in the centre
// cell, the sounds most like it in the ring of cells around it, and each
// further ring holding sounds less alike.
#pragma once

#include <cstddef>
#include <vector>

#include "tonefield/analysis/sound_features.h"

namespace tonefield::analysis {

// The cell, among the first n of a side x side square filled row by row,
// whose centre lies nearest the centre of the square; of equally near cells
// the first in that order.
std::size_t centreCell(std::size_t n, int side);

// The ring of cell k around cell centre, both of a square of side columns
// filled row by row: the larger of the two cells' column and row distances.
int ringOf(std::size_t k, std::size_t centre, int side);

// Returns, for each of the first items.size() cells of a side x side square
// filled row by row, the index of the item that goes there: item `like` in
// centreCell, then ring by ring outwards the items by ascending distance from
// it in the standardised features, so that every item of a ring is at least
// as near to `like` as every item of a further one. Within a ring the cells
// are taken clockwise, starting straight above the centre (or at the first
// cell clockwise from there), and each takes the item of the ring's share
// nearest to the mean of its neighbours placed before it, which keeps similar
// sounds of one ring side by side. Items whose features are empty have not
// been described: they go last, in their order. The same input gives the same
// result on every run.
std::vector<std::size_t> arrangeAround(const std::vector<Features>& items, std::size_t like,
                                       int side);

}  // namespace tonefield::analysis
