// Reads the motion of one pointer device from XInput's raw motion events, as
// xcb hands them over. Under Xwayland the relative device's raw events carry
// every relative motion the compositor reports, while its ordinary motion
// events may not: Xwayland merges a queued motion into the motion that a
// warp makes, and the move it carried is then never reported. Includes no Qt.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::qt {

struct RawMotion {
  double dx = 0;
  double dy = 0;
};

// The motion of device in an XI2 raw motion event: the first two valuators,
// as the server applies them to the pointer (after acceleration), 0 for an
// axis the event leaves out. Empty for any other event, another device's,
// or one too short for the valuators it announces. xiOpcode is 0 when the
// server lacks XInput.
std::optional<RawMotion> rawMotionOf(const void* xcbEvent, std::uint8_t xiOpcode,
                                     std::uint16_t device);

}  // namespace platform::qt
