#include "tonefield/analysis/standardise.h"

#include <cmath>

namespace tonefield::analysis {

Eigen::MatrixXf standardise(const std::vector<Features>& items) {
  const auto n = static_cast<Eigen::Index>(items.size());
  Eigen::MatrixXf x(n, kFeatureCount);
  for (Eigen::Index i = 0; i < n; ++i) {
    for (int k = 0; k < kFeatureCount; ++k) {
      const auto& f = items[static_cast<std::size_t>(i)];
      const float v = k < static_cast<int>(f.size()) ? f[static_cast<std::size_t>(k)] : 0.0f;
      x(i, k) = std::isfinite(v) ? v : 0.0f;
    }
  }
  if (n == 0) return x;
  const auto weights = featureWeights();
  for (int k = 0; k < kFeatureCount; ++k) {
    const double m = x.col(k).cast<double>().mean();
    const double var = (x.col(k).cast<double>().array() - m).square().mean();
    const double sd = std::sqrt(var);
    if (sd < 1e-9) {
      x.col(k).setZero();
    } else {
      x.col(k) =
          ((x.col(k).cast<double>().array() - m) * (weights[static_cast<std::size_t>(k)] / sd))
              .cast<float>()
              .matrix();
    }
  }
  return x;
}

}  // namespace tonefield::analysis
