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

// Where the program last saw the pointer, from events made at or after its
// last warp: known only while the pointer is in one of its windows and no
// move has been reported that the program has not seen.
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

// Updates sighting from one settled event that is kept: a motion or an entry
// made at or after the warp of sequence warpSequence puts the pointer at the
// event's root position (unknown at a fraction of a pixel); a leave makes it
// unknown, as the program sees no more moves until it comes back. Other events
// change nothing.
void notePointerSighting(const void* xcbEvent, std::uint32_t warpSequence, std::uint8_t xiOpcode,
                         PointerSighting& sighting);

}  // namespace platform::qt
