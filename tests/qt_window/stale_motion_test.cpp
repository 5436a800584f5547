// Pointer events made before a warp report its target; later ones are left
// alone; motion of devices other than master pointers is dropped. Under
// Xwayland, motion is held back until the pointer is seen at a warp's target.
#include "platform/qt/x11_stale_motion.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstring>

namespace {

using platform::qt::ArrivalGate;
using platform::qt::gatePointerArrival;
using platform::qt::MotionFate;
using platform::qt::notePointerSighting;
using platform::qt::PointerSighting;
using platform::qt::settlePointerEvent;
using platform::qt::WarpMark;

// Byte 1 of an extension event is compared with this number. A server assigns it at run time, so
// the value matters only in that events and calls agree on it.
constexpr std::uint8_t kXiOpcode = 131;
constexpr std::uint16_t kMasterPointer = 2, kSlavePointer = 4;
// One pixel in the 16.16 fixed point of XI2 positions: the whole part sits in the upper 16 bits,
// so half a pixel is 32768.
constexpr std::int32_t kPixel = 1 << 16;

// Passed to settlePointerEvent, which asks it whether the device an event names is a master
// pointer.
bool isMaster(std::uint16_t device) {
  return device == kMasterPointer;
}

// An XI2 device event laid out as xcb hands it over (fields by byte offset).
struct XiEvent {
  // Starts zeroed, so a field that no test sets reads as 0.
  std::array<std::uint8_t, 80> bytes{};
  // The width of T decides how many bytes are written. Constants such as XCB_GE_GENERIC are ints,
  // so their calls name the type: a deduced int at offset 0 would spill over the opcode and the
  // sequence number.
  template <typename T>
  void put(std::size_t at, T value) {
    // Copying bytes avoids misaligned access and aliasing trouble, since the array promises no
    // alignment for wider types.
    std::memcpy(bytes.data() + at, &value, sizeof value);
  }
  template <typename T>
  T get(std::size_t at) const {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
  }
  XiEvent(std::uint16_t type, std::uint16_t device, std::uint32_t sequence, std::int32_t rootX,
          std::int32_t rootY, std::int32_t eventX, std::int32_t eventY) {
    put<std::uint8_t>(0, XCB_GE_GENERIC);
    put<std::uint8_t>(1, kXiOpcode);
    // The wire carries only the low 16 bits of the sequence number; the full one goes in at offset
    // 32, where xcb inserts it. The fields behind it therefore lie 4 bytes further on than in the
    // protocol's layout.
    put<std::uint16_t>(2, static_cast<std::uint16_t>(sequence));
    put<std::uint16_t>(8, type);
    put<std::uint16_t>(10, device);
    put<std::uint32_t>(32, sequence);
    put(36, rootX);
    put(40, rootY);
    put(44, eventX);
    put(48, eventY);
  }
  std::array<std::int32_t, 4> position() const {
    return {get<std::int32_t>(36), get<std::int32_t>(40), get<std::int32_t>(44),
            get<std::int32_t>(48)};
  }
};

// Fills in only the 16-bit sequence number. A test that depends on event order must copy the
// result into an xcb_generic_event_t and set full_sequence there.
xcb_motion_notify_event_t coreEvent(std::uint8_t type, std::uint32_t sequence, std::int16_t rootX,
                                    std::int16_t rootY, std::int16_t eventX, std::int16_t eventY) {
  // xcb hands over 36 bytes: the 32 of the wire and its full sequence number.
  static_assert(sizeof(xcb_motion_notify_event_t) <= sizeof(xcb_generic_event_t));
  xcb_motion_notify_event_t event{};
  event.response_type = type;
  event.sequence = static_cast<std::uint16_t>(sequence);
  event.root_x = rootX;
  event.root_y = rootY;
  event.event_x = eventX;
  event.event_y = eventY;
  return event;
}

// The flag rewritten covers two outcomes: the event is moved to the target, and the warp stays
// armed because older events may still follow.
struct CoreCase {
  const char* name;
  std::uint8_t type;
  std::uint32_t warpSequence;
  std::uint32_t eventSequence;
  bool rewritten;
};

TEST(SettlePointerEvent, MovesCorePointerEventsMadeBeforeTheWarpToItsTarget) {
  // The last two cases need a comparison modulo 2^32. From 0xfffffff0 to 3 is 19 steps forward, so
  // an event numbered 0xfffffff0 is older than a warp numbered 3, although its number is larger.
  const CoreCase kCases[] = {
      {"motion before", XCB_MOTION_NOTIFY, 500, 499, true},
      {"press before", XCB_BUTTON_PRESS, 500, 480, true},
      {"release before", XCB_BUTTON_RELEASE, 500, 400, true},
      {"motion of the warp itself", XCB_MOTION_NOTIFY, 500, 500, false},
      {"motion after", XCB_MOTION_NOTIFY, 500, 501, false},
      {"before, across the wrap", XCB_MOTION_NOTIFY, 3, 0xfffffff0u, true},
      {"after, across the wrap", XCB_MOTION_NOTIFY, 0xfffffff0u, 3, false},
  };
  for (const CoreCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, because settling an event can disarm the mark.
    WarpMark warp{c.warpSequence, 640, 512, true};
    xcb_generic_event_t raw{};
    // The root position (660, 500) less the window position (660, 481) gives the offset (0, 19).
    // With the target (640, 512) the window position must become (640, 493).
    const auto event = coreEvent(c.type, c.eventSequence, 660, 500, 660, 481);
    std::memcpy(&raw, &event, sizeof event);
    raw.full_sequence = c.eventSequence;
    // A stale event is corrected in place and still kept, not dropped, so no press or release is
    // lost.
    EXPECT_EQ(settlePointerEvent(&raw, warp, kXiOpcode, isMaster), MotionFate::kKeep);
    xcb_motion_notify_event_t after{};
    std::memcpy(&after, &raw, sizeof after);
    // The event window's offset (0, 19) stays.
    const std::array<int, 4> expected = c.rewritten ? std::array<int, 4>{640, 512, 640, 493}
                                                    : std::array<int, 4>{660, 500, 660, 481};
    EXPECT_EQ((std::array<int, 4>{after.root_x, after.root_y, after.event_x, after.event_y}),
              expected);
    EXPECT_EQ(warp.armed, c.rewritten);
  }
}

TEST(SettlePointerEvent, MovesXiEventsOfTheMasterInFixedPointKeepingTheWindowOffset) {
  WarpMark warp{900, 640, 512, true};
  const std::int32_t half = kPixel / 2;
  // The root x is 700.5 and the window x 690.5, an offset of 10, so the target 640 gives 630. In
  // y, 400 - 381 = 19 gives 512 - 19 = 493. The half pixel vanishes because the target is whole.
  XiEvent motion(6, kMasterPointer, 899, 700 * kPixel + half, 400 * kPixel, 690 * kPixel + half,
                 381 * kPixel);
  EXPECT_EQ(settlePointerEvent(motion.bytes.data(), warp, kXiOpcode, isMaster), MotionFate::kKeep);
  EXPECT_EQ(motion.position(),
            (std::array<std::int32_t, 4>{640 * kPixel, 512 * kPixel, 630 * kPixel, 493 * kPixel}));
  // The mark is still armed after the motion, so a press of the same age is moved as well.
  XiEvent press(4, kMasterPointer, 899, 700 * kPixel, 400 * kPixel, 700 * kPixel, 400 * kPixel);
  settlePointerEvent(press.bytes.data(), warp, kXiOpcode, isMaster);
  EXPECT_EQ(press.position()[0], 640 * kPixel);
  // Carries the warp's own sequence number, which counts as not older and disarms the mark.
  XiEvent warpsOwn(6, kMasterPointer, 900, 640 * kPixel, 512 * kPixel, 640 * kPixel, 512 * kPixel);
  settlePointerEvent(warpsOwn.bytes.data(), warp, kXiOpcode, isMaster);
  EXPECT_FALSE(warp.armed);
  // Once an event of the warp or later has come, no older one can follow.
  XiEvent later(6, kMasterPointer, 899, 650 * kPixel, 512 * kPixel, 650 * kPixel, 512 * kPixel);
  // The number 899 is below the mark's 900, yet the position stays at 650: a disarmed mark
  // rewrites nothing.
  settlePointerEvent(later.bytes.data(), warp, kXiOpcode, isMaster);
  EXPECT_EQ(later.position()[0], 650 * kPixel);
}

TEST(SettlePointerEvent, DropsMotionOfOtherDevicesOnly) {
  WarpMark warp{};
  // Motion from a device that is not a master is the one thing dropped here. A press from the same
  // device and motion from the master both pass.
  XiEvent slaveMotion(6, kSlavePointer, 10, 0, 0, 0, 0);
  EXPECT_EQ(settlePointerEvent(slaveMotion.bytes.data(), warp, kXiOpcode, isMaster),
            MotionFate::kDrop);
  XiEvent slavePress(4, kSlavePointer, 10, 0, 0, 0, 0);
  EXPECT_EQ(settlePointerEvent(slavePress.bytes.data(), warp, kXiOpcode, isMaster),
            MotionFate::kKeep);
  XiEvent masterMotion(6, kMasterPointer, 10, 0, 0, 0, 0);
  EXPECT_EQ(settlePointerEvent(masterMotion.bytes.data(), warp, kXiOpcode, isMaster),
            MotionFate::kKeep);
  // The same bytes under a neighbouring opcode belong to some other extension, so their device
  // field means nothing and the event must pass.
  XiEvent otherExtension = slaveMotion;
  otherExtension.put<std::uint8_t>(1, kXiOpcode + 1);
  EXPECT_EQ(settlePointerEvent(otherExtension.bytes.data(), warp, kXiOpcode, isMaster),
            MotionFate::kKeep);
  // With opcode 0 no event counts as XI2, so the very event dropped above is now kept.
  EXPECT_EQ(settlePointerEvent(slaveMotion.bytes.data(), warp, 0, isMaster), MotionFate::kKeep);
}

TEST(SettlePointerEvent, AnyLaterEventDisarmsTheWarp) {
  // A key press has no position to rewrite, but its sequence number equals the warp's. That alone
  // shows that the older events have all been delivered.
  WarpMark warp{700, 1, 2, true};
  xcb_generic_event_t keyPress{};
  keyPress.response_type = XCB_KEY_PRESS;
  keyPress.full_sequence = 700;
  settlePointerEvent(&keyPress, warp, kXiOpcode, isMaster);
  EXPECT_FALSE(warp.armed);
}

// These are source devices, the hardware behind an event. The events themselves still name the
// master pointer as their device.
constexpr std::uint16_t kRelativeDevice = 7, kAbsoluteDevice = 6;
constexpr std::uint16_t kXiMotion = 6, kXiButtonPress = 4;

// Builds an event of the master pointer and adds the source device at offset 56. The gate judges
// motion by that source, while settlePointerEvent judges it by the device at offset 10.
XiEvent xiFrom(std::uint16_t type, std::uint16_t source, std::int32_t rootX, std::int32_t rootY) {
  XiEvent event(type, kMasterPointer, 10, rootX, rootY, rootX, rootY);
  event.put<std::uint16_t>(56, source);
  return event;
}

// Fate and opens are separate expectations because a button press is kept without opening the
// gate.
struct ArrivalCase {
  const char* name;
  std::uint16_t relativeDevice;  // 0: the server has none
  bool warped;
  std::uint16_t type;
  std::uint16_t source;
  std::int32_t rootX, rootY;  // 16.16 fixed point
  MotionFate fate;
  bool opens;
};

TEST(GatePointerArrival, HoldsMotionBackUntilThePointerIsSeenAtTheWarpTarget) {
  // The mark is not armed: the gate needs only its target, and learns from a separate argument
  // whether a warp has been made.
  const WarpMark warp{5, 640, 512, false};
  // The target is matched by whole pixel, so (640.25, 512.5) opens the gate and 641 does not.
  // Being at the target is not enough by itself: it also takes a warp and, if the server has a
  // relative device, that device as the source.
  const ArrivalCase kCases[] = {
      {"motion before any warp", kRelativeDevice, false, kXiMotion, kRelativeDevice, 640 * kPixel,
       512 * kPixel, MotionFate::kDrop, false},
      {"the compositor's pointer jumping in", kRelativeDevice, true, kXiMotion, kRelativeDevice,
       100 * kPixel, 100 * kPixel, MotionFate::kDrop, false},
      {"the warp's own event, not yet relative", kRelativeDevice, true, kXiMotion, kMasterPointer,
       640 * kPixel, 512 * kPixel, MotionFate::kDrop, false},
      {"relative motion at the target", kRelativeDevice, true, kXiMotion, kRelativeDevice,
       640 * kPixel, 512 * kPixel, MotionFate::kKeep, true},
      {"a fraction left by relative motion", kRelativeDevice, true, kXiMotion, kRelativeDevice,
       640 * kPixel + kPixel / 4, 512 * kPixel + kPixel / 2, MotionFate::kKeep, true},
      {"no relative device: any source at the target", 0, true, kXiMotion, kAbsoluteDevice,
       640 * kPixel, 512 * kPixel, MotionFate::kKeep, true},
      {"no relative device: elsewhere", 0, true, kXiMotion, kAbsoluteDevice, 641 * kPixel,
       512 * kPixel, MotionFate::kDrop, false},
      {"buttons pass", kRelativeDevice, false, kXiButtonPress, kAbsoluteDevice, 100 * kPixel,
       100 * kPixel, MotionFate::kKeep, false},
  };
  for (const ArrivalCase& c : kCases) {
    // Each case starts with a closed gate, so one that opens cannot help the next.
    ArrivalGate gate{false, c.relativeDevice};
    XiEvent event = xiFrom(c.type, c.source, c.rootX, c.rootY);
    EXPECT_EQ(gatePointerArrival(event.bytes.data(), warp, c.warped, kXiOpcode, gate), c.fate)
        << c.name;
    EXPECT_EQ(gate.open, c.opens) << c.name;
  }
}

// Core motion names no source device, so its position alone can open the gate, even when a
// relative device is known.
TEST(GatePointerArrival, CoreMotionOpensAtTheTargetAndAnOpenGateKeepsEverything) {
  const WarpMark warp{5, 640, 512, false};
  ArrivalGate gate{false, kRelativeDevice};
  auto away = coreEvent(XCB_MOTION_NOTIFY, 9, 100, 100, 100, 100);
  EXPECT_EQ(gatePointerArrival(&away, warp, true, kXiOpcode, gate), MotionFate::kDrop);
  auto at = coreEvent(XCB_MOTION_NOTIFY, 10, 640, 512, 640, 512);
  EXPECT_EQ(gatePointerArrival(&at, warp, true, kXiOpcode, gate), MotionFate::kKeep);
  EXPECT_TRUE(gate.open);
  // The event dropped at first is now kept: an open gate stays open and no longer looks at the
  // position. The XI2 event below shows the same for the source.
  EXPECT_EQ(gatePointerArrival(&away, warp, true, kXiOpcode, gate), MotionFate::kKeep);
  XiEvent elsewhere = xiFrom(kXiMotion, kAbsoluteDevice, 3 * kPixel, 4 * kPixel);
  EXPECT_EQ(gatePointerArrival(elsewhere.bytes.data(), warp, true, kXiOpcode, gate),
            MotionFate::kKeep);
}

struct SightingCase {
  const char* name;
  std::uint16_t xiType;  // 0: a core event of coreType
  std::uint8_t coreType;
  std::int32_t rootX, rootY;  // XI2: 16.16 fixed point; core: whole pixels
  PointerSighting expected;
};

TEST(NotePointerSighting, MotionAndEntriesPlaceThePointerAndLeavesLoseIt) {
  // Differs from every position in the cases, so an event that should change nothing is told apart
  // from one that places the pointer.
  const PointerSighting before{true, 10, 20};
  // XI2 types 7 and 8 are entry and leave. A position at a fraction, such as 640.5, must leave the
  // sighting unknown, since the pointer then stands at no whole pixel.
  const SightingCase kCases[] = {
      {"XI2 motion", kXiMotion, 0, 640 * kPixel, 512 * kPixel, {true, 640, 512}},
      {"XI2 motion at a fraction",
       kXiMotion,
       0,
       640 * kPixel + kPixel / 2,
       512 * kPixel,
       {false, 640, 512}},
      {"XI2 entry", 7, 0, 30 * kPixel, 40 * kPixel, {true, 30, 40}},
      {"XI2 leave", 8, 0, 30 * kPixel, 40 * kPixel, {false, 10, 20}},
      {"XI2 press", kXiButtonPress, 0, 30 * kPixel, 40 * kPixel, before},
      {"core motion", 0, XCB_MOTION_NOTIFY, 641, 513, {true, 641, 513}},
      {"core entry", 0, XCB_ENTER_NOTIFY, 5, 6, {true, 5, 6}},
      {"core leave", 0, XCB_LEAVE_NOTIFY, 5, 6, {false, 10, 20}},
      {"core release", 0, XCB_BUTTON_RELEASE, 5, 6, before},
      {"a key", 0, XCB_KEY_PRESS, 5, 6, before},
  };
  for (const SightingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    PointerSighting sighting = before;
    if (c.xiType != 0) {
      XiEvent event = xiFrom(c.xiType, kMasterPointer, c.rootX, c.rootY);
      notePointerSighting(event.bytes.data(), kXiOpcode, sighting);
    } else {
      xcb_generic_event_t raw{};
      // The window position is left at 0, so a sighting taken from it instead of from the root
      // position would fail.
      const auto event = coreEvent(c.coreType, 10, static_cast<std::int16_t>(c.rootX),
                                   static_cast<std::int16_t>(c.rootY), 0, 0);
      std::memcpy(&raw, &event, sizeof event);
      notePointerSighting(&raw, kXiOpcode, sighting);
    }
    EXPECT_EQ(sighting.known, c.expected.known);
    // Coordinates are compared only for a known sighting. Those listed beside false in the cases
    // are never checked.
    if (c.expected.known) {
      EXPECT_EQ(sighting.x, c.expected.x);
      EXPECT_EQ(sighting.y, c.expected.y);
    }
  }
}

TEST(NotePointerSighting, IgnoresOtherExtensionsAndXiWithoutTheExtension) {
  PointerSighting sighting{true, 10, 20};
  XiEvent motion = xiFrom(kXiMotion, kMasterPointer, 640 * kPixel, 512 * kPixel);
  // Opcode 0 means there is no extension, so even a well-formed XI2 motion must leave the old
  // sighting alone.
  notePointerSighting(motion.bytes.data(), 0, sighting);
  EXPECT_EQ(sighting.x, 10);
  motion.put<std::uint8_t>(1, kXiOpcode + 1);
  notePointerSighting(motion.bytes.data(), kXiOpcode, sighting);
  EXPECT_TRUE(sighting.known);
  EXPECT_EQ(sighting.x, 10);
}

}  // namespace
