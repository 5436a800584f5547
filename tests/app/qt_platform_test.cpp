// Qt's xcb platform is asked for on a Wayland session with an X server,
// unless the user chose a platform.
#include "app/qt_platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Inputs and expected result of one call. A null input stands for a value that is not set, as
// distinct from an empty one; a null chosen means that no platform is picked.
struct Case {
  const char* name;
  const char* qpa;
  const char* wayland;
  const char* display;
  const char* chosen;
};

TEST(ChosenQtPlatform, TakesXcbOnlyOnAWaylandSessionWithAnXServerAndNoChoiceOfTheUser) {
  const Case kCases[] = {
      {"wayland with xwayland", nullptr, "wayland-0", ":0", "xcb"},
      {"wayland socket by path", nullptr, "/run/user/1000/wayland-1", ":1", "xcb"},
      {"x11 session", nullptr, nullptr, ":0", nullptr},
      {"wayland without xwayland", nullptr, "wayland-0", nullptr, nullptr},
      {"empty display", nullptr, "wayland-0", "", nullptr},
      {"empty wayland display", nullptr, "", ":0", nullptr},
      {"user asks for wayland", "wayland", "wayland-0", ":0", nullptr},
      {"user asks for xcb", "xcb", "wayland-0", ":0", nullptr},
      {"user set it empty", "", "wayland-0", ":0", nullptr},
      {"no session at all", nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : kCases) {
    const char* got = app::chosenQtPlatform(c.qpa, c.wayland, c.display);
    // A std::string cannot be built from null, so both sides replace it with the same readable
    // word.
    EXPECT_EQ(std::string(got ? got : "(none)"), std::string(c.chosen ? c.chosen : "(none)"))
        << c.name;
  }
}

}  // namespace
