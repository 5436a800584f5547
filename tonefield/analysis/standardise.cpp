/*
 * Turns the feature lists into a matrix whose row distances measure how different two sounds are,
 * by cleaning, scaling and weighting each column in turn.
 */
#include "tonefield/analysis/standardise.h"

#include <cmath>

#include "tonefield/analysis/feature_projection.h"

namespace tonefield::analysis {

Eigen::MatrixXf standardise(const std::vector<Features>& items) {
  const auto n = static_cast<Eigen::Index>(items.size());
  Eigen::MatrixXf z(n, kFeatureCount);
  for (Eigen::Index i = 0; i < n; ++i) {
    for (int k = 0; k < kFeatureCount; ++k) {
      const auto& f = items[static_cast<std::size_t>(i)];
      const float v = k < static_cast<int>(f.size()) ? f[static_cast<std::size_t>(k)] : 0.0f;
      // Missing and non-finite values become 0 before the statistics, since a single NaN would
      // spoil its whole column.
      z(i, k) = std::isfinite(v) ? v : 0.0f;
    }
  }
  Eigen::MatrixXf x(n, kFeatureCount + kProjectedCount);
  if (n == 0) return x;
  for (int k = 0; k < kFeatureCount; ++k) {
    const double m = z.col(k).cast<double>().mean();
    const double var = (z.col(k).cast<double>().array() - m).square().mean();
    const double sd = std::sqrt(var);
    // A constant column, as with a single item, would otherwise be divided by zero.
    if (sd < 1e-9) {
      z.col(k).setZero();
    } else {
      z.col(k) = ((z.col(k).cast<double>().array() - m) / sd).cast<float>().matrix();
    }
  }
  const auto weights = featureWeights();
  for (int k = 0; k < kFeatureCount; ++k) {
    x.col(k) = z.col(k) * (weights[static_cast<std::size_t>(k)] * kPlainShare);
  }
  if constexpr (kProjectedCount > 0) {
    const Eigen::Map<const Eigen::Matrix<float, kFeatureCount, kProjectedCount, Eigen::RowMajor>>
        projection(kProjection.data());
    // The projection starts from z, so the weights applied to the plain columns do not affect it.
    x.rightCols(kProjectedCount) = z * projection;
  }
  return x;
}

}  // namespace tonefield::analysis
