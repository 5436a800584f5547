// Brings pointer events that X made before the program's last pointer warp up
// to date. X stamps an event with the position the pointer had when the event
// was made; an event made before a warp and handled after it would report a
// place the pointer has left. Knows the event layouts as xcb hands them over;
// includes no Qt.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::qt {

// The program's last pointer warp: its request's sequence number and its
// target in root-window pixels. Armed until an event at or after it arrives.
struct WarpMark {
  std::uint32_t sequence = 0;
  std::int16_t targetX = 0;
  std::int16_t targetY = 0;
  bool armed = false;
};

enum class MotionFate { kKeep, kDrop };

// Where the program last saw the pointer, from the pointer events it has
// handled, settled ones included (made before a warp, they report its target).
struct PointerSighting {
  bool known = false;
  std::int16_t x = 0;  // root-window pixels
  std::int16_t y = 0;
};

// Settles one event, in place: a pointer event (core or XI2 motion, press or
// release) made before the warp reports the warp's target, keeping its offset
// into the event window. Drops XI2 motion of devices that are not master
// pointers: X reports such a device's move with the position before it, and
// its master's event for the same move follows. Disarms the mark at the first
// event made at or after the warp. xiOpcode is 0 when the server lacks XInput.
MotionFate settlePointerEvent(void* xcbEvent, WarpMark& warp, std::uint8_t xiOpcode,
                              const std::function<bool(std::uint16_t device)>& isMasterPointer);

// Updates sighting from one settled event that is kept: a motion (core, or
// XI2 of a master pointer) or an entry puts the pointer at the event's root
// position, unknown at a fraction of a pixel; a leave makes it unknown, as no
// more moves reach the program until the pointer comes back. Other events
// change nothing. xiOpcode is 0 when the server lacks XInput.
void notePointerSighting(const void* xcbEvent, std::uint8_t xiOpcode, PointerSighting& sighting);

// Under Xwayland, X's pointer is put where the compositor's pointer stands
// whenever that pointer comes onto the window, and the motion event that
// reports the jump looks like any other. Until the pointer has been seen at
// the target of one of the program's warps, motion on the window is the
// pointer arriving there, not a hand moving it. Where the compositor takes
// relative motion, Xwayland carries out a warp (the X cursor hidden) by
// locking the compositor's pointer and moving X's by the relative device's
// motion; the compositor's pointer can still jump once while that begins,
// so only the relative device's motion counts as seen at the target.
struct ArrivalGate {
  bool open = false;
  std::uint16_t relativeDevice = 0;  // Xwayland's relative pointer; 0 for none
};

// Returns kDrop for core and XI2 motion while the gate is shut; opens it for
// good at the first motion that reports the target of the last warp (warped:
// a warp has been made), from the relative device when there is one. Other
// events pass. Give it events settlePointerEvent has settled.
MotionFate gatePointerArrival(const void* xcbEvent, const WarpMark& warp, bool warped,
                              std::uint8_t xiOpcode, ArrivalGate& gate);

}  // namespace platform::qt
