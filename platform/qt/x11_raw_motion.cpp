#include "platform/qt/x11_raw_motion.h"

#include <xcb/xcb.h>

#include <cstring>

namespace platform::qt {
namespace {

constexpr std::uint16_t kXiRawMotion = 17;

// An XI2 raw event as xcb hands it over (XI2proto.h's xXIRawEvent): the
// wire's first 32 bytes, xcb's full sequence number, then the valuator mask
// of valuatorsLength 4-byte units, then a 32.32 fixed-point value for each
// valuator in the mask, then as many values as the device sent them.
struct XiRawEventHead {
  std::uint8_t responseType;
  std::uint8_t extension;
  std::uint16_t sequence;
  std::uint32_t length;  // 4-byte units after the first 32 bytes
  std::uint16_t eventType;
  std::uint16_t deviceId;
  std::uint32_t time;
  std::uint32_t detail;
  std::uint16_t sourceId;
  std::uint16_t valuatorsLength;
  std::uint32_t flags;
  std::uint32_t pad;
  std::uint32_t fullSequence;
};
static_assert(sizeof(XiRawEventHead) == 36);

double fixed3232(const std::uint8_t* at) {
  std::int32_t integral = 0;
  std::uint32_t fraction = 0;
  std::memcpy(&integral, at, sizeof integral);
  std::memcpy(&fraction, at + sizeof integral, sizeof fraction);
  return integral + fraction / 4294967296.0;
}

}  // namespace

std::optional<RawMotion> rawMotionOf(const void* xcbEvent, std::uint8_t xiOpcode,
                                     std::uint16_t device) {
  if (xiOpcode == 0 || device == 0) return std::nullopt;
  XiRawEventHead head{};
  std::memcpy(&head, xcbEvent, sizeof head);
  if ((head.responseType & 0x7f) != XCB_GE_GENERIC || head.extension != xiOpcode ||
      head.eventType != kXiRawMotion || head.deviceId != device) {
    return std::nullopt;
  }
  // The wire's bytes after its head; xcb's full sequence number sits before them.
  const std::size_t tail = std::size_t{head.length} * 4;
  const std::size_t maskBytes = std::size_t{head.valuatorsLength} * 4;
  if (maskBytes > tail) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(xcbEvent) + sizeof head;
  const auto isSet = [&](std::size_t bit) {
    return bit / 8 < maskBytes && (bytes[bit / 8] & (1u << (bit % 8))) != 0;
  };
  // The values follow the mask in the order of its bits; only axes 0 and 1 are read.
  std::size_t valueAt = maskBytes;
  RawMotion motion;
  for (std::size_t axis = 0; axis < 2; ++axis) {
    if (!isSet(axis)) continue;
    if (valueAt + 8 > tail) return std::nullopt;
    (axis == 0 ? motion.dx : motion.dy) = fixed3232(bytes + valueAt);
    valueAt += 8;
  }
  return motion;
}

}  // namespace platform::qt
