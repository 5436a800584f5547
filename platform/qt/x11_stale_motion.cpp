#include "platform/qt/x11_stale_motion.h"

#include <xcb/xcb.h>

namespace platform::qt {
namespace {

// X's core event codes and XI2 event types used here.
constexpr std::uint8_t kCoreButtonPress = XCB_BUTTON_PRESS;
constexpr std::uint8_t kCoreButtonRelease = XCB_BUTTON_RELEASE;
constexpr std::uint8_t kCoreMotion = XCB_MOTION_NOTIFY;
constexpr std::uint16_t kXiButtonPress = 4;
constexpr std::uint16_t kXiButtonRelease = 5;
constexpr std::uint16_t kXiMotion = 6;
constexpr std::uint8_t kCoreEnter = XCB_ENTER_NOTIFY;
constexpr std::uint8_t kCoreLeave = XCB_LEAVE_NOTIFY;
constexpr std::uint16_t kXiEnter = 7;
constexpr std::uint16_t kXiLeave = 8;

// An XI2 device event as xcb hands it over: the wire's first 32 bytes, xcb's
// full sequence number, then the wire's remaining fields (XI2proto.h's
// xXIDeviceEvent). Positions are 16.16 fixed point.
struct XiDeviceEvent {
  std::uint8_t responseType;
  std::uint8_t extension;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint16_t eventType;
  std::uint16_t deviceId;
  std::uint32_t time;
  std::uint32_t detail;
  std::uint32_t root;
  std::uint32_t event;
  std::uint32_t child;
  std::uint32_t fullSequence;
  std::int32_t rootX;
  std::int32_t rootY;
  std::int32_t eventX;
  std::int32_t eventY;
  std::uint16_t buttonsLength;
  std::uint16_t valuatorsLength;
  std::uint16_t sourceId;
};
static_assert(sizeof(XiDeviceEvent) == 60);
// XI2's enter and leave events put their root position where device events do
// (their sourceid, mode and detail fill the device event's detail); only that
// is read of them. Core crossing events share the core motion event's layout
// up to the positions.

// Compares sequence numbers across their wrap from 2^32 to 0.
bool madeBefore(std::uint32_t sequence, std::uint32_t warpSequence) {
  return static_cast<std::int32_t>(sequence - warpSequence) < 0;
}

void moveCoreEvent(xcb_motion_notify_event_t& event, const WarpMark& warp) {
  event.event_x = static_cast<std::int16_t>(event.event_x + (warp.targetX - event.root_x));
  event.event_y = static_cast<std::int16_t>(event.event_y + (warp.targetY - event.root_y));
  event.root_x = warp.targetX;
  event.root_y = warp.targetY;
}

void moveXiEvent(XiDeviceEvent& event, const WarpMark& warp) {
  constexpr std::int32_t kOnePixel = 1 << 16;
  const std::int32_t targetX = warp.targetX * kOnePixel, targetY = warp.targetY * kOnePixel;
  event.eventX += targetX - event.rootX;
  event.eventY += targetY - event.rootY;
  event.rootX = targetX;
  event.rootY = targetY;
}

}  // namespace

MotionFate settlePointerEvent(void* xcbEvent, WarpMark& warp, std::uint8_t xiOpcode,
                              const std::function<bool(std::uint16_t)>& isMasterPointer) {
  auto* generic = static_cast<xcb_generic_event_t*>(xcbEvent);
  if (warp.armed && !madeBefore(generic->full_sequence, warp.sequence)) warp.armed = false;
  const std::uint8_t type = generic->response_type & 0x7f;
  if (type == kCoreMotion || type == kCoreButtonPress || type == kCoreButtonRelease) {
    // The three core pointer events share one layout.
    if (warp.armed) moveCoreEvent(*static_cast<xcb_motion_notify_event_t*>(xcbEvent), warp);
    return MotionFate::kKeep;
  }
  if (type != XCB_GE_GENERIC || xiOpcode == 0) return MotionFate::kKeep;
  auto& event = *static_cast<XiDeviceEvent*>(xcbEvent);
  if (event.extension != xiOpcode) return MotionFate::kKeep;
  const bool motion = event.eventType == kXiMotion;
  if (!motion && event.eventType != kXiButtonPress && event.eventType != kXiButtonRelease) {
    return MotionFate::kKeep;
  }
  if (motion && !isMasterPointer(event.deviceId)) return MotionFate::kDrop;
  if (warp.armed) moveXiEvent(event, warp);
  return MotionFate::kKeep;
}

void notePointerSighting(const void* xcbEvent, std::uint8_t xiOpcode, PointerSighting& sighting) {
  const auto* generic = static_cast<const xcb_generic_event_t*>(xcbEvent);
  const std::uint8_t type = generic->response_type & 0x7f;
  if (type == kCoreLeave) {
    sighting.known = false;
  } else if (type == kCoreMotion || type == kCoreEnter) {
    const auto& event = *static_cast<const xcb_motion_notify_event_t*>(xcbEvent);
    sighting = {true, event.root_x, event.root_y};
  } else if (type == XCB_GE_GENERIC && xiOpcode != 0) {
    const auto& event = *static_cast<const XiDeviceEvent*>(xcbEvent);
    if (event.extension != xiOpcode) return;
    if (event.eventType == kXiLeave) {
      sighting.known = false;
    } else if (event.eventType == kXiMotion || event.eventType == kXiEnter) {
      constexpr std::int32_t kFraction = (1 << 16) - 1;
      const bool whole = (event.rootX & kFraction) == 0 && (event.rootY & kFraction) == 0;
      sighting = {whole, static_cast<std::int16_t>(event.rootX >> 16),
                  static_cast<std::int16_t>(event.rootY >> 16)};
    }
  }
}

MotionFate gatePointerArrival(const void* xcbEvent, const WarpMark& warp, bool warped,
                              std::uint8_t xiOpcode, ArrivalGate& gate) {
  if (gate.open) return MotionFate::kKeep;
  const auto* generic = static_cast<const xcb_generic_event_t*>(xcbEvent);
  const std::uint8_t type = generic->response_type & 0x7f;
  bool atTarget = false;
  if (type == kCoreMotion) {
    const auto& event = *static_cast<const xcb_motion_notify_event_t*>(xcbEvent);
    atTarget = event.root_x == warp.targetX && event.root_y == warp.targetY;
  } else if (type == XCB_GE_GENERIC && xiOpcode != 0) {
    const auto& event = *static_cast<const XiDeviceEvent*>(xcbEvent);
    if (event.extension != xiOpcode || event.eventType != kXiMotion) return MotionFate::kKeep;
    // Whole pixels: relative motion leaves fractions in Xwayland's positions.
    atTarget = (event.rootX >> 16) == warp.targetX && (event.rootY >> 16) == warp.targetY &&
               (gate.relativeDevice == 0 || event.sourceId == gate.relativeDevice);
  } else {
    return MotionFate::kKeep;
  }
  if (!warped || !atTarget) return MotionFate::kDrop;
  gate.open = true;
  return MotionFate::kKeep;
}

}  // namespace platform::qt
