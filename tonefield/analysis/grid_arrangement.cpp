// The method: recursive bisection, then local swaps.
//  1. The cells are cut in two along their longer side, the sounds in two of
//     the same sizes along their principal axis (the direction in which they
//     differ most); each half goes on in its own half of the cells, down to
//     single cells. Sounds that differ most thus end up far apart.
//  2. The board is sorted against a blurred copy of itself: each cell's blur
//     is the mean of the sounds around it, and two cells swap their sounds
//     when each sound then resembles the blur of its new place better. The
//     blur starts wide (kinds of sound gather in regions) and narrows (the
//     regions sort inside).
//  3. Pairs of nearby cells swap their sounds whenever that lowers the sum of
//     feature distances between board neighbours, which tidies the seams.
#include "tonefield/analysis/grid_arrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "tonefield/analysis/standardise.h"

namespace tonefield::analysis {
namespace {

constexpr int kPowerIterations = 12;
constexpr int kSwapRoundsPerCell = 150;
constexpr int kSwapReach = 3;
constexpr double kBlurShrink = 0.7;
constexpr int kBlurPasses = 3;
constexpr int kBlurSwapsPerCell = 8;
constexpr std::size_t kSplitLow = 25;  // percent of the sounds
constexpr std::size_t kSplitHigh = 75;
constexpr std::uint32_t kSeed = 20240611u;
constexpr float kScalePerNearDistance = 2.0f;
constexpr int kScaleSample = 200;
constexpr std::size_t kNearRank = 4;

// Calls visit(q) for each board neighbour q of cell p (left, right, up,
// down) among the first n cells of a board side cells wide.
template <typename Visit>
void forEachNeighbour(int p, int side, int n, Visit&& visit) {
  const int col = p % side, row = p / side;
  const int neighbours[4][2] = {{col - 1, row}, {col + 1, row}, {col, row - 1}, {col, row + 1}};
  for (const auto& nb : neighbours) {
    if (nb[0] < 0 || nb[0] >= side || nb[1] < 0) continue;
    const int q = nb[1] * side + nb[0];
    if (q < n) visit(q);
  }
}

// One sound a row, its features side by side in memory: the refinements
// compare whole rows millions of times.
using SoundRows = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

struct Cell {
  int col;
  int row;
};

// The direction in which the rows of x listed in items differ most.
Eigen::VectorXf principalAxis(const SoundRows& x, const std::vector<std::size_t>& items) {
  const Eigen::Index d = x.cols();
  Eigen::VectorXf centre = Eigen::VectorXf::Zero(d);
  for (std::size_t i : items) centre += x.row(static_cast<Eigen::Index>(i)).transpose();
  centre /= static_cast<float>(items.size());
  Eigen::MatrixXf c(static_cast<Eigen::Index>(items.size()), d);
  for (std::size_t k = 0; k < items.size(); ++k) {
    c.row(static_cast<Eigen::Index>(k)) =
        x.row(static_cast<Eigen::Index>(items[k])) - centre.transpose();
  }
  Eigen::VectorXf v = Eigen::VectorXf::LinSpaced(d, 1.0f, 2.0f);
  for (int it = 0; it < kPowerIterations; ++it) {
    const Eigen::VectorXf w = c.transpose() * (c * v);
    const float norm = w.norm();
    if (norm < 1e-12f) break;
    v = w / norm;
  }
  if (v.sum() < 0) v = -v;
  return v;
}

// Where to cut the sounds, sorted along the axis, in two: where the two
// parts differ most (the largest between-part variance), within the middle
// half of the order, so that a cut falls between kinds of sound rather than
// through one.
std::size_t splitPoint(const std::vector<std::pair<float, std::size_t>>& order) {
  const std::size_t n = order.size();
  std::vector<double> prefix(n + 1, 0.0);
  for (std::size_t k = 0; k < n; ++k) prefix[k + 1] = prefix[k] + order[k].first;
  const std::size_t lo = std::max<std::size_t>(1, n * kSplitLow / 100);
  const std::size_t hi = std::max(lo, std::min(n - 1, n * kSplitHigh / 100));
  std::size_t best = n / 2;
  double bestScore = -1;
  for (std::size_t k = lo; k <= hi; ++k) {
    const double left = static_cast<double>(k), right = static_cast<double>(n - k);
    const double gap = prefix[k] / left - (prefix[n] - prefix[k]) / right;
    const double score = left * right * gap * gap;
    if (score > bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return best;
}

void bisect(const SoundRows& x, std::vector<std::size_t> items, std::vector<Cell> cells,
            std::vector<std::size_t>& itemOfCell, int side) {
  if (items.empty()) return;
  if (items.size() == 1) {
    itemOfCell[static_cast<std::size_t>(cells[0].row * side + cells[0].col)] = items[0];
    return;
  }
  int minCol = cells[0].col, maxCol = minCol, minRow = cells[0].row, maxRow = minRow;
  for (const Cell& c : cells) {
    minCol = std::min(minCol, c.col);
    maxCol = std::max(maxCol, c.col);
    minRow = std::min(minRow, c.row);
    maxRow = std::max(maxRow, c.row);
  }
  const bool alongColumns = maxCol - minCol >= maxRow - minRow;
  std::stable_sort(cells.begin(), cells.end(), [alongColumns](const Cell& a, const Cell& b) {
    return alongColumns ? (a.col != b.col ? a.col < b.col : a.row < b.row)
                        : (a.row != b.row ? a.row < b.row : a.col < b.col);
  });
  const Eigen::VectorXf axis = principalAxis(x, items);
  std::vector<std::pair<float, std::size_t>> order;
  order.reserve(items.size());
  for (std::size_t i : items) order.emplace_back(x.row(static_cast<Eigen::Index>(i)).dot(axis), i);
  std::stable_sort(order.begin(), order.end());
  const std::size_t half = splitPoint(order);
  std::vector<std::size_t> first, second;
  for (std::size_t k = 0; k < order.size(); ++k)
    (k < half ? first : second).push_back(order[k].second);
  std::vector<Cell> firstCells(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(half));
  std::vector<Cell> secondCells(cells.begin() + static_cast<std::ptrdiff_t>(half), cells.end());
  items.clear();
  cells.clear();
  bisect(x, std::move(first), std::move(firstCells), itemOfCell, side);
  bisect(x, std::move(second), std::move(secondCells), itemOfCell, side);
}

// Lowers the sum of feature distances between neighbouring cells by swaps.
class SwapRefiner {
 public:
  SwapRefiner(const SoundRows& x, std::vector<std::size_t>& itemOfCell, int side)
      : x_(x), itemOfCell_(itemOfCell), side_(side), n_(static_cast<int>(itemOfCell.size())) {
    const float scale = kScalePerNearDistance * typicalNearDistance();
    inverseScale2_ = scale > 0 ? 1.0f / (scale * scale) : 1.0f;
  }

  void run() {
    std::uint32_t state = kSeed;
    const auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    const long rounds = static_cast<long>(n_) * kSwapRoundsPerCell;
    for (long r = 0; r < rounds; ++r) {
      const int p = static_cast<int>(next() % static_cast<std::uint32_t>(n_));
      const int reach = 1 + static_cast<int>(next() % kSwapReach);
      const int span = 2 * reach + 1;
      const int dc = static_cast<int>(next() % static_cast<std::uint32_t>(span)) - reach;
      const int dr = static_cast<int>(next() % static_cast<std::uint32_t>(span)) - reach;
      const int col = p % side_ + dc, row = p / side_ + dr;
      if (col < 0 || col >= side_ || row < 0) continue;
      const int q = row * side_ + col;
      if (q >= n_ || q == p) continue;
      trySwap(p, q);
    }
  }

 private:
  // A dissimilarity that saturates: two sounds of different kinds cost about
  // the same however far apart they are, so the swaps shorten the borders
  // between kinds instead of ordering the outliers.
  float distance(std::size_t a, std::size_t b) const {
    const float d2 =
        (x_.row(static_cast<Eigen::Index>(a)) - x_.row(static_cast<Eigen::Index>(b))).squaredNorm();
    return 1.0f - std::exp(-d2 * inverseScale2_);
  }
  // The distances from item to the sounds around cell p, leaving out cell skip.
  float around(int p, std::size_t item, int skip) const {
    float sum = 0;
    forEachNeighbour(p, side_, n_, [&](int q) {
      if (q != skip) sum += distance(item, itemOfCell_[static_cast<std::size_t>(q)]);
    });
    return sum;
  }
  void trySwap(int p, int q) {
    const std::size_t a = itemOfCell_[static_cast<std::size_t>(p)];
    const std::size_t b = itemOfCell_[static_cast<std::size_t>(q)];
    const float before = around(p, a, q) + around(q, b, p);
    const float after = around(p, b, q) + around(q, a, p);
    if (after < before - 1e-6f)
      std::swap(itemOfCell_[static_cast<std::size_t>(p)], itemOfCell_[static_cast<std::size_t>(q)]);
  }

  // The median over a sample of sounds of the distance to their fourth nearest.
  float typicalNearDistance() const {
    std::vector<float> near;
    const int step = std::max(1, n_ / kScaleSample);
    for (int i = 0; i < n_; i += step) {
      std::vector<float> d;
      d.reserve(static_cast<std::size_t>(n_));
      for (int j = 0; j < n_; ++j) {
        if (j != i) d.push_back((x_.row(i) - x_.row(j)).norm());
      }
      if (d.size() < kNearRank) continue;
      std::nth_element(d.begin(), d.begin() + (kNearRank - 1), d.end());
      near.push_back(d[kNearRank - 1]);
    }
    if (near.empty()) return 1.0f;
    std::nth_element(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(near.size() / 2),
                     near.end());
    return near[near.size() / 2];
  }

  const SoundRows& x_;
  std::vector<std::size_t>& itemOfCell_;
  float inverseScale2_ = 1;
  int side_;
  int n_;
};

// Sorts the board against its own blur, from a wide blur to a narrow one.
class BlurSorter {
 public:
  BlurSorter(const SoundRows& x, std::vector<std::size_t>& itemOfCell, int side)
      : x_(x),
        itemOfCell_(itemOfCell),
        side_(side),
        n_(static_cast<int>(itemOfCell.size())),
        blur_(n_, x.cols()) {}

  void run() {
    std::uint32_t state = kSeed ^ 0x9e3779b9u;
    const auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    for (double radius = side_ / 2.0; radius >= 1.0; radius *= kBlurShrink) {
      const int r = static_cast<int>(radius);
      for (int pass = 0; pass < kBlurPasses; ++pass) {
        computeBlur(r);
        const long proposals = static_cast<long>(n_) * kBlurSwapsPerCell;
        const int span = 2 * r + 1;
        for (long k = 0; k < proposals; ++k) {
          const int p = static_cast<int>(next() % static_cast<std::uint32_t>(n_));
          const int col =
              p % side_ + static_cast<int>(next() % static_cast<std::uint32_t>(span)) - r;
          const int row =
              p / side_ + static_cast<int>(next() % static_cast<std::uint32_t>(span)) - r;
          if (col < 0 || col >= side_ || row < 0) continue;
          const int q = row * side_ + col;
          if (q >= n_ || q == p) continue;
          trySwap(p, q);
        }
      }
    }
  }

 private:
  float misfit(std::size_t item, int cell) const {
    return (x_.row(static_cast<Eigen::Index>(item)) - blur_.row(cell)).squaredNorm();
  }
  void trySwap(int p, int q) {
    std::size_t& a = itemOfCell_[static_cast<std::size_t>(p)];
    std::size_t& b = itemOfCell_[static_cast<std::size_t>(q)];
    if (misfit(a, q) + misfit(b, p) < misfit(a, p) + misfit(b, q)) std::swap(a, b);
  }
  // Sets each cell's blur to the mean of the sounds within r cells of it, by
  // sums over rectangles of the filled cells.
  void computeBlur(int r) {
    const int s1 = side_ + 1;
    const Eigen::Index d = x_.cols();
    SoundRows sum = SoundRows::Zero(s1 * s1, d);
    std::vector<int> count(static_cast<std::size_t>(s1 * s1), 0);
    const auto at = [s1](int col, int row) { return row * s1 + col; };
    for (int row = 0; row < side_; ++row) {
      for (int col = 0; col < side_; ++col) {
        const int cell = row * side_ + col;
        const bool filled = cell < n_;
        sum.row(at(col + 1, row + 1)) =
            sum.row(at(col, row + 1)) + sum.row(at(col + 1, row)) - sum.row(at(col, row));
        count[static_cast<std::size_t>(at(col + 1, row + 1))] =
            count[static_cast<std::size_t>(at(col, row + 1))] +
            count[static_cast<std::size_t>(at(col + 1, row))] -
            count[static_cast<std::size_t>(at(col, row))] + (filled ? 1 : 0);
        if (filled) {
          sum.row(at(col + 1, row + 1)) +=
              x_.row(static_cast<Eigen::Index>(itemOfCell_[static_cast<std::size_t>(cell)]));
        }
      }
    }
    for (int cell = 0; cell < n_; ++cell) {
      const int col = cell % side_, row = cell / side_;
      const int c0 = std::max(0, col - r), c1 = std::min(side_, col + r + 1);
      const int r0 = std::max(0, row - r), r1 = std::min(side_, row + r + 1);
      const int c = count[static_cast<std::size_t>(at(c1, r1))] -
                    count[static_cast<std::size_t>(at(c0, r1))] -
                    count[static_cast<std::size_t>(at(c1, r0))] +
                    count[static_cast<std::size_t>(at(c0, r0))];
      blur_.row(cell) =
          (sum.row(at(c1, r1)) - sum.row(at(c0, r1)) - sum.row(at(c1, r0)) + sum.row(at(c0, r0))) /
          static_cast<float>(std::max(c, 1));
    }
  }

  const SoundRows& x_;
  std::vector<std::size_t>& itemOfCell_;
  int side_;
  int n_;
  SoundRows blur_;
};

}  // namespace

std::vector<std::size_t> arrangeOnGrid(const std::vector<Features>& items, int side) {
  const std::size_t n = items.size();
  std::vector<std::size_t> itemOfCell(n);
  if (n == 0 || side <= 0) return itemOfCell;
  const SoundRows x = standardise(items);
  std::vector<std::size_t> all(n);
  std::iota(all.begin(), all.end(), std::size_t{0});
  std::vector<Cell> cells;
  cells.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    cells.push_back(Cell{static_cast<int>(k) % side, static_cast<int>(k) / side});
  }
  bisect(x, std::move(all), std::move(cells), itemOfCell, side);
  BlurSorter(x, itemOfCell, side).run();
  SwapRefiner(x, itemOfCell, side).run();
  return itemOfCell;
}

double neighbourAgreement(const std::vector<int>& groupOfCell, int side) {
  const int n = static_cast<int>(groupOfCell.size());
  double sum = 0;
  int counted = 0;
  for (int p = 0; p < n; ++p) {
    int same = 0, all = 0;
    forEachNeighbour(p, side, n, [&](int q) {
      ++all;
      same += groupOfCell[static_cast<std::size_t>(q)] == groupOfCell[static_cast<std::size_t>(p)];
    });
    if (all == 0) continue;
    sum += static_cast<double>(same) / all;
    ++counted;
  }
  return counted ? sum / counted : 0;
}

}  // namespace tonefield::analysis
