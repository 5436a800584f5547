// The volume and pan laws of the audio seam, as linear channel gains.
#pragma once

namespace platform::sdl {

struct StereoGain {
  float left = 1;
  float right = 1;
};

// Returns the linear gain of a volume in hundredths of a dB: 0 at -10000 and
// below, at most +1200 (four times the amplitude) above.
float attenuationGain(int attenuationCentibels);

// Returns the channel gains for a volume and a pan: a positive pan attenuates
// the left channel by pan/100 dB, a negative one the right channel.
StereoGain channelGains(int attenuationCentibels, int pan);

}  // namespace platform::sdl
