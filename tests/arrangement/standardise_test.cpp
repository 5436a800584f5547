// The rows the placement and "more like this" compare: the weighted
// standardised features, then their trained projection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tonefield/analysis/feature_projection.h"
#include "tonefield/analysis/standardise.h"

namespace tonefield::testing {
namespace {

namespace an = analysis;

TEST(StandardiseTest, RowsAreWeightedStandardFeaturesThenTheirProjection) {
  constexpr int kItems = 40;
  std::vector<an::Features> items(kItems, an::Features(an::kFeatureCount));
  std::uint32_t state = 7;
  for (int i = 0; i < kItems; ++i) {
    for (int k = 0; k < an::kFeatureCount; ++k) {
      // Unsigned arithmetic wraps, so the fixed seed gives the same items on every run. The top 24
      // bits divided by 2^22 add 0 to just under 4 to k.
      state = state * 1664525u + 1013904223u;
      // Feature 1 is the same for every item: it carries nothing.
      items[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] =
          k == 1 ? 3.0f : static_cast<float>(k) + static_cast<float>(state >> 8) / (1 << 22);
    }
  }
  const Eigen::MatrixXf x = an::standardise(items);
  ASSERT_EQ(x.rows(), kItems);
  ASSERT_EQ(x.cols(), an::kFeatureCount + an::kProjectedCount);

  // Each feature to mean 0 and deviation 1, worked out here in doubles.
  const auto f = [&items](int i, int k) {
    return static_cast<double>(items[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
  };
  Eigen::MatrixXd z(kItems, an::kFeatureCount);
  for (int k = 0; k < an::kFeatureCount; ++k) {
    double sum = 0, square = 0;
    for (int i = 0; i < kItems; ++i) sum += f(i, k);
    const double mean = sum / kItems;
    for (int i = 0; i < kItems; ++i) square += (f(i, k) - mean) * (f(i, k) - mean);
    const double sd = std::sqrt(square / kItems);
    // A constant feature has no spread to divide by and becomes 0: feature 1 sums to 120 over 40
    // items, its mean is 3 and its deviation 0.
    for (int i = 0; i < kItems; ++i) z(i, k) = sd > 1e-9 ? (f(i, k) - mean) / sd : 0.0;
  }
  const auto weights = an::featureWeights();
  for (int i = 0; i < kItems; ++i) {
    EXPECT_EQ(x(i, 1), 0.0f);
    for (int k = 0; k < an::kFeatureCount; ++k) {
      // The leading columns hold the standardised values, scaled by the feature's weight and by
      // the share common to them all.
      EXPECT_NEAR(x(i, k), z(i, k) * weights[static_cast<std::size_t>(k)] * an::kPlainShare, 1e-4)
          << i << " " << k;
    }
    for (int j = 0; j < an::kProjectedCount; ++j) {
      double projected = 0;
      for (int k = 0; k < an::kFeatureCount; ++k) {
        // The projection starts from the unweighted values. Its table is stored feature by
        // feature, so output j of feature k lies at k * kProjectedCount + j.
        projected +=
            z(i, k) * an::kProjection[static_cast<std::size_t>(k * an::kProjectedCount + j)];
      }
      // The tolerance grows with the sum, as float rounding does: a projected value of 9 may be
      // off by 0.01.
      EXPECT_NEAR(x(i, an::kFeatureCount + j), projected, 1e-3 * (1 + std::abs(projected)));
    }
  }
}

TEST(StandardiseTest, NoItemsGiveNoRows) {
  // An empty list must be accepted although it has no mean; only the row count is checked, not the
  // columns.
  EXPECT_EQ(an::standardise({}).rows(), 0);
}

}  // namespace
}  // namespace tonefield::testing
