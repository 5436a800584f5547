// The few X11 services Qt does not offer: a key's keysyms by level and XTest
// button injection. Every function does nothing (or returns 0) off X11.
#pragma once

#include <array>
#include <cstdint>

namespace platform::qt {

// Returns the keysyms of X keycode at shift levels 0 and 1 of group; zeros
// when the keycode is unknown or the session is not on X11.
std::array<std::uint32_t, 2> x11KeysymsOfKeycode(std::uint32_t keycode, int group);

// Injects a press or a release of X button (1 left, 2 middle, 3 right) at the
// pointer's position; false when the session is not on X11.
bool x11FakeButton(unsigned button, bool press);

}  // namespace platform::qt
