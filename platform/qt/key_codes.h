// Maps the window system's key and button events to the virtual-key codes,
// button numbers and modifier bits that the program's handlers take, as
// platform/input_codes.h declares them.
#pragma once

#include <Qt>
#include <cstdint>

namespace platform::qt {

// One key press as the window system reports it. The keysyms name the key's
// unshifted (level 0) and shifted (level 1) meaning; 0 when unknown.
struct KeyPress {
  int qtKey = 0;
  Qt::KeyboardModifiers modifiers;
  std::uint32_t level0Keysym = 0;
  std::uint32_t level1Keysym = 0;
};

struct VirtualKey {
  int code = 0;  // 0 for a key without a code of its own
  int shift = 0;
  friend bool operator==(const VirtualKey&, const VirtualKey&) = default;
};

// Returns the modifier bits: Shift 1, Ctrl 2, Alt 4.
int modifierBits(Qt::KeyboardModifiers modifiers);

// Returns the virtual-key code of the key and the modifier bits.
VirtualKey virtualKeyOf(const KeyPress& key);

// Returns 1 for the left button, 2 for the right, 4 for the middle, else 0.
int buttonCodeOf(Qt::MouseButton button);

}  // namespace platform::qt
