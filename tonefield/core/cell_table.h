// A square table indexed (column, row), both 0..side; index 0 is never
// written by the board but kept, as the listening tick reads (0, 0).
#pragma once

#include <algorithm>
#include <cassert>
#include <vector>

namespace tonefield {

template <typename T>
class CellTable {
 public:
  explicit CellTable(int side = 25) { resize(side); }

  // Resizes to side x side cells, every entry back to its initial value. The
  // storage is kept when the table shrinks, so that a board that grows again
  // (a filter, then all files) reuses its entries and their text buffers.
  void resize(int side) {
    side_ = side;
    const auto used = static_cast<std::size_t>((side + 1) * (side + 1));
    if (cells_.size() < used) cells_.resize(used);
    std::fill_n(cells_.begin(), used, T{});
  }
  int side() const { return side_; }

  T& operator()(int col, int row) { return cells_[index(col, row)]; }
  const T& operator()(int col, int row) const { return cells_[index(col, row)]; }

 private:
  std::size_t index(int col, int row) const {
    assert(col >= 0 && col <= side_ && row >= 0 && row <= side_);
    return static_cast<std::size_t>(col * (side_ + 1) + row);
  }
  int side_ = 0;
  std::vector<T> cells_;
};

}  // namespace tonefield
