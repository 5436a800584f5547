// The window side on a real X desktop (run by scripts/with-desktop.sh):
// real pointer warps, XTest buttons and keys typed by xdotool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <QProcess>
#include <QScreen>
#include <QTest>
#include <string>
#include <vector>

#include "platform/qt/main_window.h"
#include "platform/qt/qt_pointer.h"

namespace {

using ::testing::ElementsAre;

struct Move {
  int x, y;
  friend bool operator==(const Move&, const Move&) = default;
};

void xdotool(const QStringList& args) {
  ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

struct DesktopTest : ::testing::Test {
  DesktopTest() {
    window.setHandlers({
        .keyDown =
            [this](int code, int shift) {
              keys.push_back({code, shift});
            },
        .mouseDown =
            [this](int button, int shift) {
              buttons.push_back({button, shift});
            },
        .mouseMove =
            [this](double x, double y) {
              moves.push_back({int(x), int(y)});
            },
        .closeRequested = [] {},
    });
    window.setWindowTitle("desktop test");
    window.showFixedMaximized();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // Lets the window manager frame the window and the window pin itself to the
    // work area; a loaded machine may take a while.
    const QRect area = window.screen()->availableGeometry();
    for (int waited = 0; waited < 8000; waited += 50) {
      const QRect frame = window.frameGeometry();
      const bool fills = std::abs(frame.width() - area.width()) <= 8 &&
                         std::abs(frame.height() - area.height()) <= 8;
      if (fills && window.minimumSize() == window.maximumSize()) break;
      QTest::qWait(50);
    }
    QTest::qWait(200);
  }
  // Handles the events that reach the window within a short while.
  void settle() { QTest::qWait(300); }
  QPoint centre() const { return window.rect().center(); }

  platform::qt::MainWindow window;
  platform::qt::QtPointer pointer{window};
  std::vector<Move> moves;
  std::vector<Move> keys;
  std::vector<Move> buttons;
};

TEST_F(DesktopTest, FillsTheWorkAreaAtAFixedSize) {
  const QRect area = window.screen()->availableGeometry();
  const platform::Rect outer = pointer.mainWindowOuterRect();
  // Some window managers keep a few pixels of the work area for themselves.
  constexpr double kSlackPx = 8;
  EXPECT_NEAR(outer.left, area.left(), kSlackPx);
  EXPECT_NEAR(outer.top, area.top(), kSlackPx);
  EXPECT_NEAR(outer.width, area.width(), kSlackPx);
  EXPECT_NEAR(outer.height, area.height(), kSlackPx);
  EXPECT_LE(outer.left + outer.width, area.right() + 1);
  EXPECT_LE(outer.top + outer.height, area.bottom() + 1);
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  const platform::Point screen =
      pointer.clientToScreen(static_cast<platform::WindowHandle>(window.winId()), {10, 20});
  const QPoint expected = window.mapToGlobal(QPoint(10, 20));
  EXPECT_EQ(screen.x, expected.x());
  EXPECT_EQ(screen.y, expected.y());
  EXPECT_EQ(pointer.clientToScreen(0, {10, 20}).x, 10);
}

TEST_F(DesktopTest, AMoveRightAfterAWarpIsAnEventOfItsOwn) {
  const QPoint target = window.mapToGlobal(centre());
  pointer.setCursorPos(target.x() - 100, target.y() - 100);
  settle();
  moves.clear();
  // The user's move is queued behind the warp's before either is handled.
  pointer.setCursorPos(target.x(), target.y());
  xdotool({"mousemove_relative", "--", "7", "3"});
  settle();
  EXPECT_THAT(moves, ElementsAre(Move{centre().x(), centre().y()},
                                 Move{centre().x() + 7, centre().y() + 3}));
}

TEST_F(DesktopTest, ReportsTheActivationAtOnceAndThenItsChanges) {
  std::vector<bool> changes;
  ASSERT_TRUE(window.isActiveWindow());
  window.addActivationWatcher([&](bool active) { changes.push_back(active); });
  QWidget other;
  other.setWindowTitle("other");
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_THAT(changes, ElementsAre(true, false, true));
}

TEST_F(DesktopTest, SyntheticButtonsArriveAsButtonCodes) {
  const QPoint target = window.mapToGlobal(centre());
  pointer.setCursorPos(target.x(), target.y());
  settle();
  pointer.mouseEvent(platform::kLeftDown | platform::kLeftUp);
  settle();
  pointer.mouseEvent(platform::kRightDown);
  pointer.mouseEvent(platform::kRightUp);
  settle();
  pointer.mouseEvent(platform::kMiddleDown | platform::kMiddleUp);
  pointer.mouseEvent(0);
  settle();
  EXPECT_THAT(buttons, ElementsAre(Move{1, 0}, Move{2, 0}, Move{4, 0}));
}

TEST_F(DesktopTest, TypedKeysArriveAsVirtualKeyCodes) {
  struct Typed {
    const char* keys;
    Move expected;
  };
  const Typed kTyped[] = {
      {"b", {66, 0}},       {"shift+b", {66, 1}},    {"ctrl+b", {66, 2}},
      {"shift+1", {49, 1}}, {"1", {49, 0}},          {"shift+0", {48, 1}},
      {"Return", {13, 0}},  {"KP_Enter", {13, 0}},   {"shift+ctrl+Up", {38, 3}},
      {"Left", {37, 0}},    {"shift+Down", {40, 1}}, {"space", {32, 0}},
      {"Escape", {27, 0}},  {"alt+z", {90, 4}},
  };
  for (const auto& typed : kTyped) {
    SCOPED_TRACE(typed.keys);
    keys.clear();
    xdotool({"key", "--clearmodifiers", typed.keys});
    settle();
    EXPECT_THAT(keys, ElementsAre(typed.expected));
  }
}

TEST_F(DesktopTest, KeypadDigitsAreNotMainDigits) {
  xdotool({"key", "KP_5"});
  settle();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].x, 101);
}

}  // namespace
