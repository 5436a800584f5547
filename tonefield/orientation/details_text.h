// How F11 says a file's length, channels and rate.
#pragma once

#include <string>

namespace tonefield {

// "44 milliseconds" below a tenth of a second, "0.4 seconds" below ten,
// "12 seconds" above.
std::string spokenLength(double seconds);
// "mono", "stereo", "6 channels".
std::string spokenChannels(int channels);
// "44.1 kHz", "48 kHz", "22.05 kHz".
std::string spokenRate(int rate);

}  // namespace tonefield
