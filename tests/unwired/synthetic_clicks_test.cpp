/*
 * Checks the flags Form1 sends for synthetic mouse presses, releases and clicks. Each row holds a
 * pointer to a Form1 method and a button; one loop calls it and compares the events the fake
 * pointer recorded.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/input_codes.h"
#include "tonefield/core/form1.h"

namespace {

using Flags = std::vector<std::uint32_t>;
using tonefield::Form1;
using namespace platform::input;

struct ClickCase {
  const char* name;
  void (Form1::*operation)(int);
  int button;
  Flags flags;
};

// A click is a press followed by a release, and a double click is that pair twice, so left gives
// 2, 4, 2, 4. An unknown button still sends its events, with flags 0.
const ClickCase kClicks[] = {
    {"press left", &Form1::pressmouse, kLeftButton, {2}},
    {"press right", &Form1::pressmouse, kRightButton, {8}},
    {"press middle", &Form1::pressmouse, kMiddleButton, {32}},
    {"press unknown", &Form1::pressmouse, 3, {0}},
    {"release left", &Form1::releasemouse, kLeftButton, {4}},
    {"release right", &Form1::releasemouse, kRightButton, {16}},
    {"release middle", &Form1::releasemouse, kMiddleButton, {64}},
    {"release unknown", &Form1::releasemouse, 0, {0}},
    {"click right", &Form1::clickmouse, kRightButton, {8, 16}},
    {"click middle", &Form1::clickmouse, kMiddleButton, {32, 64}},
    {"double click left", &Form1::doubleclickmouse, kLeftButton, {2, 4, 2, 4}},
    {"double click unknown", &Form1::doubleclickmouse, 7, {0, 0, 0, 0}},
};

TEST(SyntheticClicksTest, SendsTheButtonFlagsInOrder) {
  for (const auto& c : kClicks) {
    SCOPED_TRACE(c.name);
    // A new fake for each row, so that mouseEvents holds only that row's events.
    platform::fake::FakePlatform fake;
    Form1 form{fake.seams()};
    (form.*c.operation)(c.button);
    EXPECT_EQ(fake.pointer.mouseEvents, c.flags);
    EXPECT_FALSE(fake.pointer.position.has_value());  // the pointer stays put
  }
}

}  // namespace
