// The CLIPBOARD selection on Qt's own X connection, for what QClipboard does
// not offer. Every function does nothing (or gives 0) off X11.
#pragma once

#include <cstdint>

namespace platform::x11 {

// The window that owns CLIPBOARD now; 0 when none or off X11.
std::uint32_t clipboardOwner();

}  // namespace platform::x11
