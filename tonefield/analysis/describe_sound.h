// Turns decoded samples into a sound's description. Pure computation, safe to
// run on several threads at once.
#pragma once

#include <cstdint>

#include "platform/sound_reader.h"
#include "tonefield/analysis/sound_features.h"

namespace tonefield::analysis {

// Frames of a file read for its description: the first minute at most.
inline constexpr int kMaxAnalysisSeconds = 60;

// Describes sound; a sound without samples gets the description of silence.
Features describeSound(const platform::DecodedSound& sound);

}  // namespace tonefield::analysis
