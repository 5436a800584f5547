// The description of one sound: a fixed list of numbers, the layout of which
// the analysis, the cache and the arrangement share.
#pragma once

#include <array>
#include <vector>

namespace tonefield::analysis {

// Bumped whenever a feature's meaning changes: stored descriptions of another
// version are analysed again.
inline constexpr int kFeatureVersion = 2;

inline constexpr int kMfccCoefficients = 12;  // c1..c12; c0 follows the level

enum Feature : int {
  kLoudnessLufs,       // integrated loudness, EBU R128, -70 for silence
  kLogDuration,        // log10 of the length in seconds
  kLogAttack,          // log10 of the seconds from the start to the loudest frame
  kTemporalCentroid,   // energy-weighted mean time as a share of the length
  kActiveShare,        // share of frames within 30 dB of the loudest
  kEnvelopeDeviation,  // deviation of the frame level in dB over active frames
  kLogCentroid,        // log10 of the mean spectral centroid in Hz
  kCentroidDeviation,  // deviation of log10 centroid over active frames
  kLogSpread,          // log10 of the mean spectral spread in Hz
  kFlatnessDb,         // mean spectral flatness in dB
  kLogRolloff,         // log10 of the mean 95 % roll-off in Hz
  kZeroCrossingRate,   // mean share of sign changes per sample
  kMfccMean0,          // kMfccCoefficients means, then as many deviations
  kMfccDeviation0 = kMfccMean0 + kMfccCoefficients,
  kFeatureCount = kMfccDeviation0 + kMfccCoefficients,
};

using Features = std::vector<float>;  // kFeatureCount entries

// How much each feature counts in the arrangement, after standardisation.
// Level and length vary inside every kind of sound, so they count less.
std::array<float, kFeatureCount> featureWeights();

}  // namespace tonefield::analysis
