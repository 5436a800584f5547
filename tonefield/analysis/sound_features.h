// The description of one sound: a fixed list of numbers, the layout of which
// the analysis, the cache and the arrangement share.
#pragma once

#include <array>
#include <vector>

namespace tonefield::analysis {

// Bumped whenever a feature's meaning changes: stored descriptions of another
// version are analysed again.
inline constexpr int kFeatureVersion = 4;

inline constexpr int kMfccCoefficients = 12;  // c1..c12; c0 follows the level
// The mel bands summed into a few wide ones, low to high, for the envelope
// and the contrast of each part of the spectrum.
inline constexpr int kWideBands = 6;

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
  kLogDecay20,         // log10 of the seconds from the loudest moment to 20 dB below it
  kLogDecay40,         // and to 40 dB below it
  kOnsetRate,          // new hits (rises of 9 dB or more) per second of sound
  kSpectralFlux,       // mean rise of the mel bands' level from frame to frame
  kHarmonicity,        // mean peak of the normalised autocorrelation, 50 Hz-1 kHz
  kMfccMean0,          // kMfccCoefficients means, then as many deviations
  kMfccDeviation0 = kMfccMean0 + kMfccCoefficients,
  kBandLevel0 = kMfccDeviation0 + kMfccCoefficients,  // each wide band's share, dB
  kBandDecay0 = kBandLevel0 + kWideBands,             // each wide band's fall in dB over 0.2 s
  kBandContrast0 = kBandDecay0 + kWideBands,          // each wide band's peak-to-valley, dB
  // log10 of the pitch in Hz (50 Hz-1 kHz) at the autocorrelation's peak,
  // over the active frames, each counted by the height of its peak
  kLogPitch = kBandContrast0 + kWideBands,
  kFeatureCount,
};

using Features = std::vector<float>;  // kFeatureCount entries

// How much each feature counts in the arrangement, after standardisation.
// Chosen by measurement on labelled drum kits (bench/arrangement/library_figures.py).
std::array<float, kFeatureCount> featureWeights();

}  // namespace tonefield::analysis
