// Brings features to one scale: each to mean 0 and deviation 1 over the
// sounds at hand, then weighted by how much it counts; beside them, when one
// is trained (feature_projection.h), their projection onto the directions
// that tell labelled kinds of sound apart.
#pragma once

#include <Eigen/Core>
#include <vector>

#include "tonefield/analysis/sound_features.h"

namespace tonefield::analysis {

// Returns one row per item: kFeatureCount weighted features, then
// kProjectedCount projected ones. A feature that does not vary becomes 0.
Eigen::MatrixXf standardise(const std::vector<Features>& items);

}  // namespace tonefield::analysis
