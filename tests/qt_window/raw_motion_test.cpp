// The relative device's motion read from XInput's raw events: the valuators
// the server applies, in 32.32 fixed point, axes 0 and 1 by the event's mask.
#include "platform/qt/x11_raw_motion.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/qt/virtual_pointer.h"

namespace {

using platform::qt::rawMotionOf;
using platform::qt::VirtualPointer;

constexpr std::uint8_t kXiOpcode = 131;
constexpr std::uint16_t kRawMotion = 17, kRawButtonPress = 15;
constexpr std::uint16_t kRelativeDevice = 7, kOtherDevice = 6;

// A value in 32.32 fixed point, as the wire carries it.
struct Fixed {
  std::int32_t integral;
  std::uint32_t fraction;
};

Fixed fixedOf(double value) {
  const double whole = std::floor(value);
  return {static_cast<std::int32_t>(whole),
          static_cast<std::uint32_t>((value - whole) * 4294967296.0)};
}

// An XI2 raw event laid out as xcb hands it over: 32 bytes of the wire, the
// full sequence number, a mask of one 4-byte unit, the valuators, then the
// device's own values (here the same).
std::vector<std::uint8_t> rawEvent(std::uint16_t type, std::uint16_t device, std::uint8_t axes,
                                   const std::vector<double>& values) {
  std::vector<std::uint8_t> bytes(36 + 4 + values.size() * 16);
  const auto put = [&bytes](std::size_t at, auto value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
  };
  put(0, std::uint8_t{XCB_GE_GENERIC});
  put(1, kXiOpcode);
  put(4, static_cast<std::uint32_t>((bytes.size() - 36) / 4));
  put(8, type);
  put(10, device);
  put(20, device);
  put(22, std::uint16_t{1});
  bytes[36] = axes;
  std::size_t at = 40;
  for (int copy = 0; copy < 2; ++copy) {
    for (const double value : values) {
      const Fixed fixed = fixedOf(value);
      put(at, fixed.integral);
      put(at + 4, fixed.fraction);
      at += 8;
    }
  }
  return bytes;
}

struct RawCase {
  const char* name;
  std::uint16_t type;
  std::uint16_t device;
  std::uint8_t axes;  // the mask's first byte
  std::vector<double> values;
  std::optional<std::pair<double, double>> motion;
};

TEST(RawMotionOf, ReadsTheRelativeDevicesMotionAlone) {
  const RawCase kCases[] = {
      {"both axes", kRawMotion, kRelativeDevice, 0b11, {11, -3}, std::pair{11.0, -3.0}},
      {"a fraction, below zero",
       kRawMotion,
       kRelativeDevice,
       0b11,
       {-0.75, 2.5},
       std::pair{-0.75, 2.5}},
      {"x alone", kRawMotion, kRelativeDevice, 0b01, {-11}, std::pair{-11.0, 0.0}},
      {"y alone", kRawMotion, kRelativeDevice, 0b10, {4}, std::pair{0.0, 4.0}},
      {"a scroll axis beside x", kRawMotion, kRelativeDevice, 0b101, {5, 120}, std::pair{5.0, 0.0}},
      {"a scroll axis alone", kRawMotion, kRelativeDevice, 0b100, {120}, std::pair{0.0, 0.0}},
      {"another device", kRawMotion, kOtherDevice, 0b11, {11, 0}, std::nullopt},
      {"a raw button", kRawButtonPress, kRelativeDevice, 0b11, {11, 0}, std::nullopt},
  };
  for (const RawCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto event = rawEvent(c.type, c.device, c.axes, c.values);
    const auto motion = rawMotionOf(event.data(), kXiOpcode, kRelativeDevice);
    ASSERT_EQ(motion.has_value(), c.motion.has_value());
    if (!motion) continue;
    EXPECT_EQ(motion->dx, c.motion->first);
    EXPECT_EQ(motion->dy, c.motion->second);
  }
}

TEST(RawMotionOf, IgnoresOtherEventsAndShortOnes) {
  auto event = rawEvent(kRawMotion, kRelativeDevice, 0b11, {11, 0});
  EXPECT_FALSE(rawMotionOf(event.data(), 0, kRelativeDevice));
  EXPECT_FALSE(rawMotionOf(event.data(), kXiOpcode, 0));
  auto otherExtension = event;
  otherExtension[1] = kXiOpcode + 1;
  EXPECT_FALSE(rawMotionOf(otherExtension.data(), kXiOpcode, kRelativeDevice));
  // A length that leaves no room for the second valuator.
  const std::uint32_t shortLength = 1 + 2;
  std::memcpy(event.data() + 4, &shortLength, sizeof shortLength);
  EXPECT_FALSE(rawMotionOf(event.data(), kXiOpcode, kRelativeDevice));
  xcb_generic_event_t motionNotify{};
  motionNotify.response_type = XCB_MOTION_NOTIFY;
  EXPECT_FALSE(rawMotionOf(&motionNotify, kXiOpcode, kRelativeDevice));
}

// What Xwayland sent in a run where a move went missing: a move, the warp
// back to the centre (640), a move queued as the warp was made, whose motion
// event Xwayland merged into the warp's own (reporting 640), and a move more.
// X's positions show two moves from the centre; the raw events, followed by
// a pointer put back by the warp, show all three.
TEST(RawMotionOf, KeepsTheMoveThatXMergedIntoAWarp) {
  struct Step {
    bool warp;
    double rawDx;      // a raw event's motion, for a step that is no warp
    double reportedX;  // X's position in the motion event of the step
  };
  const Step kSteps[] = {{false, 11, 651}, {true, 0, 640}, {false, 11, 640}, {false, 11, 651}};
  VirtualPointer pointer;
  const platform::Point centre{640, 512};
  pointer.warpTo(centre);
  double fromPositions = 0, fromRaw = 0, lastX = 640;
  for (const Step& step : kSteps) {
    if (step.warp) {
      // X's pointer stood where its last event put it: the warp adds nothing more.
      fromRaw += pointer.warpTo(centre).x - centre.x;
      lastX = centre.x;
      continue;
    }
    const auto event = rawEvent(kRawMotion, kRelativeDevice, 0b11, {step.rawDx, 0});
    const auto motion = rawMotionOf(event.data(), kXiOpcode, kRelativeDevice);
    ASSERT_TRUE(motion);
    pointer.moveBy(motion->dx, motion->dy, centre);
    fromPositions += step.reportedX - lastX;
    lastX = step.reportedX;
  }
  fromRaw += pointer.position().x - centre.x;
  EXPECT_EQ(fromPositions, 22);
  EXPECT_EQ(fromRaw, 33);
}

}  // namespace
