/*
 * Builds the layout by walking two sorted lists in step. One ranks the items by their distance
 * from the chosen one, measured between the rows that standardise returns; the other ranks the
 * cells outwards from centreCell by ring and then by angle. Both hold n entries, so the cells of a
 * ring and the items that belong there occupy the same index range. Within that range a greedy
 * pass settles which item takes which cell, by comparing the candidates with neighbours already
 * filled.
 */
#include "tonefield/analysis/like_arrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <tuple>

#include "tonefield/analysis/standardise.h"

namespace tonefield::analysis {
namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();

struct CellOrder {
  int ring;
  double angle;  // clockwise from straight above, 0 up to 2 pi
  std::size_t cell;
};

// atan2 gets the column step first, so that zero points up and the angle grows to the right: dc 1,
// dr 0 gives pi/2, while dc -1, dr 0 gives -pi/2, which is raised to 3 pi/2.
double clockwiseFromAbove(int dc, int dr) {
  // Rows grow downwards: straight above is dr < 0, and clockwise turns to the right.
  double angle = std::atan2(static_cast<double>(dc), static_cast<double>(-dr));
  if (angle < 0) angle += 2 * std::numbers::pi;
  return angle;
}

}  // namespace

std::size_t centreCell(std::size_t n, int side) {
  const double middle = (side - 1) / 2.0;
  std::size_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < n; ++k) {
    // Squares of multiples of a half: exact, so equal distances compare equal.
    const double dc = static_cast<double>(k % static_cast<std::size_t>(side)) - middle;
    const double dr = static_cast<double>(k / static_cast<std::size_t>(side)) - middle;
    const double d = dc * dc + dr * dr;
    // Strictly less keeps the first of equal cells: with side 4 and n 16, cells 5, 6, 9 and 10 all
    // have d 0.5, and 5 wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

int ringOf(std::size_t k, std::size_t centre, int side) {
  const auto s = static_cast<std::size_t>(side);
  // The remainders become int before the subtraction, because unsigned ones would wrap for a cell
  // left of the centre.
  const int dc = static_cast<int>(k % s) - static_cast<int>(centre % s);
  const int dr = static_cast<int>(k / s) - static_cast<int>(centre / s);
  return std::max(std::abs(dc), std::abs(dr));
}

std::vector<std::size_t> arrangeAround(const std::vector<Features>& items, std::size_t like,
                                       int side) {
  const std::size_t n = items.size();
  if (n == 0 || side <= 0) return {};
  const auto s = static_cast<std::size_t>(side);

  // The described items, standardised among themselves.
  std::vector<Eigen::Index> rowOf(n, -1);
  // Empty items stay out of the matrix, where they would count as zeros and shift each mean; rowOf
  // keeps -1 for them.
  std::vector<Features> described;
  for (std::size_t i = 0; i < n; ++i) {
    if (items[i].empty()) continue;
    rowOf[i] = static_cast<Eigen::Index>(described.size());
    described.push_back(items[i]);
  }
  const Eigen::MatrixXf x = standardise(described);

  // The items by likeness: `like` first, then the described ones by distance
  // from it, then the rest; equal distances in the items' order.
  std::vector<std::tuple<int, float, std::size_t>> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Tested before rowOf, so that `like` gets the centre even when it is undescribed; the
    // described items then all have distance 0 and keep their order.
    if (i == like) {
      order.emplace_back(0, 0.0f, i);
    } else if (rowOf[i] < 0) {
      order.emplace_back(2, 0.0f, i);
    } else {
      const float d = like < n && rowOf[like] >= 0
                          ? (x.row(rowOf[i]) - x.row(rowOf[like])).squaredNorm()
                          : 0.0f;
      order.emplace_back(1, d, i);
    }
  }
  std::sort(order.begin(), order.end());

  // The cells ring by ring, each ring clockwise.
  const std::size_t centre = centreCell(n, side);
  std::vector<CellOrder> cells;
  cells.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const int dc = static_cast<int>(k % s) - static_cast<int>(centre % s);
    const int dr = static_cast<int>(k / s) - static_cast<int>(centre / s);
    cells.push_back({ringOf(k, centre, side), k == centre ? 0.0 : clockwiseFromAbove(dc, dr), k});
  }
  std::sort(cells.begin(), cells.end(), [](const CellOrder& a, const CellOrder& b) {
    return std::tie(a.ring, a.angle, a.cell) < std::tie(b.ring, b.angle, b.cell);
  });

  std::vector<std::size_t> itemOfCell(n);
  std::vector<bool> placed(n, false);
  const Eigen::Index d = x.cols();
  for (std::size_t first = 0; first < n;) {
    std::size_t end = first;
    while (end < n && cells[end].ring == cells[first].ring) ++end;
    // This ring's share of the items, in order of likeness.
    std::vector<std::size_t> share;
    // The same indices serve both lists: on a full 3 x 3 square, ring 0 takes order[0] and ring 1
    // takes order[1] to order[8].
    for (std::size_t k = first; k < end; ++k) share.push_back(std::get<2>(order[k]));
    for (std::size_t k = first; k < end; ++k) {
      const std::size_t cell = cells[k].cell;
      const int col = static_cast<int>(cell % s), row = static_cast<int>(cell / s);
      Eigen::VectorXf mean = Eigen::VectorXf::Zero(d);
      int neighbours = 0;
      for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
          const int c = col + dc, r = row + dr;
          if ((dc == 0 && dr == 0) || c < 0 || r < 0 || c >= side) continue;
          const std::size_t other = static_cast<std::size_t>(r) * s + static_cast<std::size_t>(c);
          // Filled cells may lie in the ring inside or earlier in this one. The test against n
          // comes first, as it also guards the lookups for rows below the last cell.
          if (other >= n || !placed[other] || rowOf[itemOfCell[other]] < 0) continue;
          mean += x.row(rowOf[itemOfCell[other]]).transpose();
          ++neighbours;
        }
      }
      // Without a described neighbour, the share's first: the one most like `like`.
      std::size_t pick = 0;
      if (neighbours > 0) {
        mean /= static_cast<float>(neighbours);
        float best = kFar;
        for (std::size_t j = 0; j < share.size(); ++j) {
          const Eigen::Index rowJ = rowOf[share[j]];
          if (rowJ < 0) continue;
          const float dj = (x.row(rowJ).transpose() - mean).squaredNorm();
          if (dj < best) {
            best = dj;
            pick = j;
          }
        }
      }
      itemOfCell[cell] = share[pick];
      placed[cell] = true;
      // Erasing keeps the rest in order of likeness, so index 0 remains the most alike. One item
      // leaves per cell, so the share runs out exactly at the ring's end.
      share.erase(share.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    first = end;
  }
  return itemOfCell;
}

}  // namespace tonefield::analysis
