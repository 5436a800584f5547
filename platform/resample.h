// Sample-rate conversion of one channel, for the sound analysis. A pure
// function: callable from any thread, also from several at once.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// Writes in[0..frames) converted from fromRate to toRate into out (resized to
// the frames made). Quick rather than transparent: the analysis reads
// spectra, nobody listens. Returns false, out empty, when it cannot convert.
bool resampleMono(const float* in, std::size_t frames, int fromRate, int toRate,
                  std::vector<float>& out);

}  // namespace platform
