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

constexpr std::uint8_t kXiOpcode = 131;
constexpr std::uint16_t kMasterPointer = 2, kSlavePointer = 4;
constexpr std::int32_t kPixel = 1 << 16;

bool isMaster(std::uint16_t device) {
  return device == kMasterPointer;
}

// An XI2 device event laid out as xcb hands it over (fields by byte offset).
struct XiEvent {
  std::array<std::uint8_t, 80> bytes{};
  template <typename T>
  void put(std::size_t at, T value) {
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

struct CoreCase {
  const char* name;
  std::uint8_t type;
  std::uint32_t warpSequence;
  std::uint32_t eventSequence;
  bool rewritten;
};

TEST(SettlePointerEvent, MovesCorePointerEventsMadeBeforeTheWarpToItsTarget) {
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
    WarpMark warp{c.warpSequence, 640, 512, true};
    xcb_generic_event_t raw{};
    const auto event = coreEvent(c.type, c.eventSequence, 660, 500, 660, 481);
    std::memcpy(&raw, &event, sizeof event);
    raw.full_sequence = c.eventSequence;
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
  XiEvent motion(6, kMasterPointer, 899, 700 * kPixel + half, 400 * kPixel, 690 * kPixel + half,
                 381 * kPixel);
  EXPECT_EQ(settlePointerEvent(motion.bytes.data(), warp, kXiOpcode, isMaster), MotionFate::kKeep);
  EXPECT_EQ(motion.position(),
            (std::array<std::int32_t, 4>{640 * kPixel, 512 * kPixel, 630 * kPixel, 493 * kPixel}));
  XiEvent press(4, kMasterPointer, 899, 700 * kPixel, 400 * kPixel, 700 * kPixel, 400 * kPixel);
  settlePointerEvent(press.bytes.data(), warp, kXiOpcode, isMaster);
  EXPECT_EQ(press.position()[0], 640 * kPixel);
  XiEvent warpsOwn(6, kMasterPointer, 900, 640 * kPixel, 512 * kPixel, 640 * kPixel, 512 * kPixel);
  settlePointerEvent(warpsOwn.bytes.data(), warp, kXiOpcode, isMaster);
  EXPECT_FALSE(warp.armed);
  // Once an event of the warp or later has come, no older one can follow.
  XiEvent later(6, kMasterPointer, 899, 650 * kPixel, 512 * kPixel, 650 * kPixel, 512 * kPixel);
  settlePointerEvent(later.bytes.data(), warp, kXiOpcode, isMaster);
  EXPECT_EQ(later.position()[0], 650 * kPixel);
}

TEST(SettlePointerEvent, DropsMotionOfOtherDevicesOnly) {
  WarpMark warp{};
  XiEvent slaveMotion(6, kSlavePointer, 10, 0, 0, 0, 0);
  EXPECT_EQ(settlePointerEvent(slaveMotion.bytes.data(), warp, kXiOpcode, isMaster),
            MotionFate::kDrop);
  XiEvent slavePress(4, kSlavePointer, 10, 0, 0, 0, 0);
  EXPECT_EQ(settlePointerEvent(slavePress.bytes.data(), warp, kXiOpcode, isMaster),
            MotionFate::kKeep);
  XiEvent masterMotion(6, kMasterPointer, 10, 0, 0, 0, 0);
  EXPECT_EQ(settlePointerEvent(masterMotion.bytes.data(), warp, kXiOpcode, isMaster),
            MotionFate::kKeep);
  XiEvent otherExtension = slaveMotion;
  otherExtension.put<std::uint8_t>(1, kXiOpcode + 1);
  EXPECT_EQ(settlePointerEvent(otherExtension.bytes.data(), warp, kXiOpcode, isMaster),
            MotionFate::kKeep);
  EXPECT_EQ(settlePointerEvent(slaveMotion.bytes.data(), warp, 0, isMaster), MotionFate::kKeep);
}

TEST(SettlePointerEvent, AnyLaterEventDisarmsTheWarp) {
  WarpMark warp{700, 1, 2, true};
  xcb_generic_event_t keyPress{};
  keyPress.response_type = XCB_KEY_PRESS;
  keyPress.full_sequence = 700;
  settlePointerEvent(&keyPress, warp, kXiOpcode, isMaster);
  EXPECT_FALSE(warp.armed);
}

struct SightingCase {
  const char* name;
  bool warped;  // false: the program has made no warp yet
  bool xi;
  std::uint16_t type;  // core response type or XI2 event type
  std::uint32_t sequence;
  std::int32_t rootX;  // pixels for core events, 16.16 for XI2
  PointerSighting expected;
};

TEST(NotePointerSighting, EventsSinceTheWarpPlaceThePointerAndLeavesLoseIt) {
  const WarpMark kWarp{500, 640, 512, false};
  const PointerSighting before{true, 7, 8};
  const SightingCase kCases[] = {
      {"core motion of the warp itself", true, false, XCB_MOTION_NOTIFY, 500, 640, {true, 640, 30}},
      {"core motion after", true, false, XCB_MOTION_NOTIFY, 501, 641, {true, 641, 30}},
      {"core motion made before", true, false, XCB_MOTION_NOTIFY, 499, 641, before},
      {"core entry after", true, false, XCB_ENTER_NOTIFY, 510, 100, {true, 100, 30}},
      {"core leave", true, false, XCB_LEAVE_NOTIFY, 510, 100, {false, 7, 8}},
      {"core leave made before", true, false, XCB_LEAVE_NOTIFY, 400, 100, {false, 7, 8}},
      {"core key press", true, false, XCB_KEY_PRESS, 510, 100, before},
      {"XI2 motion after", true, true, 6, 501, 641 * kPixel, {true, 641, 30}},
      {"XI2 motion at a fraction", true, true, 6, 501, 641 * kPixel + 1, {false, 641, 30}},
      {"XI2 motion made before", true, true, 6, 499, 641 * kPixel, before},
      {"XI2 entry after", true, true, 7, 520, 90 * kPixel, {true, 90, 30}},
      {"XI2 leave", true, true, 8, 520, 90 * kPixel, {false, 7, 8}},
      {"XI2 press", true, true, 4, 520, 90 * kPixel, before},
      // Coming onto the window before the first warp, even at its target,
      // leaves the pointer unseen, so that the first warp goes out.
      {"core entry before any warp", false, false, XCB_ENTER_NOTIFY, 510, 640, {false, 7, 8}},
      {"XI2 entry before any warp", false, true, 7, 520, 640 * kPixel, {false, 7, 8}},
      {"XI2 motion before any warp", false, true, 6, 520, 640 * kPixel, {false, 7, 8}},
      {"core leave before any warp", false, false, XCB_LEAVE_NOTIFY, 510, 640, {false, 7, 8}},
  };
  for (const SightingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    PointerSighting sighting = c.warped ? before : PointerSighting{};
    if (c.xi) {
      const XiEvent event(c.type, kMasterPointer, c.sequence, c.rootX, 30 * kPixel, 0, 0);
      notePointerSighting(event.bytes.data(), kWarp, c.warped, kXiOpcode, sighting);
    } else {
      xcb_generic_event_t raw{};
      const auto event = coreEvent(static_cast<std::uint8_t>(c.type), c.sequence,
                                   static_cast<std::int16_t>(c.rootX), 30, 0, 0);
      std::memcpy(&raw, &event, sizeof event);
      raw.full_sequence = c.sequence;
      notePointerSighting(&raw, kWarp, c.warped, kXiOpcode, sighting);
    }
    EXPECT_EQ(sighting.known, c.expected.known);
    if (c.expected.known) {
      EXPECT_EQ(sighting.x, c.expected.x);
      EXPECT_EQ(sighting.y, c.expected.y);
    }
  }
}

constexpr std::uint16_t kRelativeDevice = 7, kAbsoluteDevice = 6;
constexpr std::uint16_t kXiMotion = 6, kXiButtonPress = 4;

XiEvent xiFrom(std::uint16_t type, std::uint16_t source, std::int32_t rootX, std::int32_t rootY) {
  XiEvent event(type, kMasterPointer, 10, rootX, rootY, rootX, rootY);
  event.put<std::uint16_t>(56, source);
  return event;
}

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
  const WarpMark warp{5, 640, 512, false};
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
    ArrivalGate gate{false, c.relativeDevice};
    XiEvent event = xiFrom(c.type, c.source, c.rootX, c.rootY);
    EXPECT_EQ(gatePointerArrival(event.bytes.data(), warp, c.warped, kXiOpcode, gate), c.fate)
        << c.name;
    EXPECT_EQ(gate.open, c.opens) << c.name;
  }
}

TEST(GatePointerArrival, CoreMotionOpensAtTheTargetAndAnOpenGateKeepsEverything) {
  const WarpMark warp{5, 640, 512, false};
  ArrivalGate gate{false, kRelativeDevice};
  auto away = coreEvent(XCB_MOTION_NOTIFY, 9, 100, 100, 100, 100);
  EXPECT_EQ(gatePointerArrival(&away, warp, true, kXiOpcode, gate), MotionFate::kDrop);
  auto at = coreEvent(XCB_MOTION_NOTIFY, 10, 640, 512, 640, 512);
  EXPECT_EQ(gatePointerArrival(&at, warp, true, kXiOpcode, gate), MotionFate::kKeep);
  EXPECT_TRUE(gate.open);
  EXPECT_EQ(gatePointerArrival(&away, warp, true, kXiOpcode, gate), MotionFate::kKeep);
  XiEvent elsewhere = xiFrom(kXiMotion, kAbsoluteDevice, 3 * kPixel, 4 * kPixel);
  EXPECT_EQ(gatePointerArrival(elsewhere.bytes.data(), warp, true, kXiOpcode, gate),
            MotionFate::kKeep);
}

}  // namespace
