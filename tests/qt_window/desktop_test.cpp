// The window side on a real X desktop (run by scripts/with-desktop.sh):
// real pointer warps, XTest motion and buttons, keys typed by xdotool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <thread>

#include <QtGui/qguiapplication_platform.h>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <string>
#include <vector>

#include "platform/input_codes.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_pointer.h"

#include <xcb/xcb.h>

// Xlib comes after Qt: its macros (None, Bool, KeyPress...) clash with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using ::testing::ElementsAre;
using namespace platform::input;

struct Move {
  int x, y;
  friend bool operator==(const Move&, const Move&) = default;
  friend void PrintTo(const Move& m, std::ostream* out) {
    *out << "(" << m.x << ", " << m.y << ")";
  }
};

void xdotool(const QStringList& args) {
  ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

// The capture's rule for pointer moves: the first move after a re-centre
// anchors, every later one adds its whole offset from the anchor.
struct AnchorRule {
  void recenter() { pending = true; }
  void move(Move at) {
    if (pending) {
      anchor = at;
      pending = false;
      return;
    }
    offset.x += at.x - anchor.x;
    offset.y += at.y - anchor.y;
  }
  bool pending = false;
  Move anchor{0, 0};
  Move offset{0, 0};
};

// A second client of the X server that moves the pointer as a hand would. It
// moves to screen pixels: relative moves pass through the server's pointer
// acceleration, which may turn a one-pixel move into none.
struct FakeHand {
  FakeHand() : display(XOpenDisplay(nullptr)) {}
  ~FakeHand() {
    if (display) XCloseDisplay(display);
  }
  // Returns once the server has made the move's events.
  void moveTo(QPoint screen) const {
    XTestFakeMotionEvent(display, -1, screen.x(), screen.y(), CurrentTime);
    XSync(display, False);
  }
  Display* display;
};

// Keeps the X server from carrying out other clients' requests while it
// lives: a warp asked for meanwhile waits until it ends. Ends by itself after
// a while, so that a warp that waits for the server cannot hang the test.
struct ServerHold {
  explicit ServerHold(const FakeHand& by) : hand(by) {
    XGrabServer(hand.display);
    XSync(hand.display, False);
    watchdog = std::thread([this] {
      std::unique_lock lock(mutex);
      if (!ended.wait_for(lock, std::chrono::seconds(5), [this] { return released; })) release();
    });
  }
  ~ServerHold() {
    {
      const std::lock_guard lock(mutex);
      release();
      ended.notify_all();
    }
    watchdog.join();
  }
  // Call with the mutex held; the hand's display is used by one thread at a time.
  void release() {
    if (released) return;
    released = true;
    XUngrabServer(hand.display);
    XSync(hand.display, False);
  }
  const FakeHand& hand;
  std::mutex mutex;
  std::condition_variable ended;
  bool released = false;
  std::thread watchdog;
};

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
  Move centreMove() const { return {centre().x(), centre().y()}; }
  // Handles events until the window has had count moves in all.
  bool waitForMoves(std::size_t count) {
    return QTest::qWaitFor([&] { return moves.size() >= count; }, 10000);
  }
  // Where the pointer is now, in the window's pixels.
  Move pointerNow() const {
    const QPoint at = window.mapFromGlobal(QCursor::pos());
    return {at.x(), at.y()};
  }
  // Warps the pointer to the window's centre as the capture's tick does, and
  // waits for the server to have done it (a round trip), so that the hand's
  // next move comes after it.
  void recentre(AnchorRule& rule) {
    askToRecentre(rule);
    (void)QCursor::pos();
  }
  // The same, without waiting for the server.
  void askToRecentre(AnchorRule& rule) {
    rule.recenter();
    const QPoint target = window.mapToGlobal(centre());
    pointer.setCursorPos(target.x(), target.y());
  }
  // The hand moves the pointer to an offset from the window's centre.
  void handTo(int dx, int dy) { hand.moveTo(window.mapToGlobal(centre() + QPoint(dx, dy))); }
  // Warps the pointer to an offset from the centre and handles its move.
  void warpTo(int dx, int dy) {
    const QPoint target = window.mapToGlobal(centre());
    pointer.setCursorPos(target.x() + dx, target.y() + dy);
    const Move wanted{centre().x() + dx, centre().y() + dy};
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moves.empty() && moves.back() == wanted; }, 10000));
  }
  // Puts the pointer at an offset from the centre, its move handled. A warp to
  // where the pointer already is makes no move, so it goes elsewhere first.
  void startAt(int dx, int dy) {
    const Move wanted{centre().x() + dx, centre().y() + dy};
    if (pointerNow() == wanted || (!moves.empty() && moves.back() == wanted)) {
      warpTo(dx + 50, dy + 50);
    }
    warpTo(dx, dy);
    moves.clear();
  }

  platform::qt::MainWindow window;
  platform::qt::QtPointer pointer{window};
  FakeHand hand;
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
  startAt(-100, -100);
  AnchorRule rule;
  recentre(rule);
  ASSERT_TRUE(waitForMoves(1));
  handTo(7, 3);
  ASSERT_TRUE(waitForMoves(2));
  settle();
  EXPECT_THAT(moves, ElementsAre(centreMove(), Move{centre().x() + 7, centre().y() + 3}));
}

struct Direction {
  const char* name;
  int dx, dy;
};
constexpr Direction kDirections[] = {
    {"right", 1, 0}, {"left", -1, 0}, {"down", 0, 1}, {"up", 0, -1}};

TEST_F(DesktopTest, AMoveQueuedBeforeAWarpAnchorsAtTheCentreAndLaterMovesAddUp) {
  ASSERT_NE(hand.display, nullptr);
  for (const Direction& d : kDirections) {
    SCOPED_TRACE(d.name);
    startAt(-100, -100);
    AnchorRule rule;
    // The hand's move is made before the warp is asked for, and handled
    // after it but before the server has carried it out.
    handTo(-100 + 20 * d.dx, -100 + 20 * d.dy);
    {
      const ServerHold hold(hand);
      askToRecentre(rule);
      ASSERT_TRUE(waitForMoves(1));
    }
    (void)QCursor::pos();
    for (const Move& at : moves) rule.move(at);
    EXPECT_THAT(moves, ElementsAre(centreMove()));
    EXPECT_EQ(rule.anchor, centreMove());
    // Five one-pixel moves, each handled before the next: five events whose
    // whole offsets from the anchor add up.
    std::vector<Move> reached;
    for (int step = 1; step <= 5; ++step) {
      handTo(step * d.dx, step * d.dy);
      ASSERT_TRUE(waitForMoves(1 + static_cast<std::size_t>(step)));
      rule.move(moves.back());
      reached.push_back(pointerNow());
    }
    settle();
    ASSERT_EQ(moves.size(), 6u);
    Move expected{0, 0};
    for (std::size_t step = 0; step < 5; ++step) {
      EXPECT_EQ(moves[step + 1], reached[step]);
      expected.x += reached[step].x - centre().x();
      expected.y += reached[step].y - centre().y();
    }
    EXPECT_EQ(rule.offset, expected);
    EXPECT_EQ(rule.offset, (Move{15 * d.dx, 15 * d.dy}));
    moves.clear();
  }
}

TEST_F(DesktopTest, AMoveQueuedBeforeAWarpBackToTheLastPlaceHandsNothingStaleOn) {
  ASSERT_NE(hand.display, nullptr);
  for (const Direction& d : kDirections) {
    SCOPED_TRACE(d.name);
    startAt(0, 0);
    AnchorRule rule;
    handTo(20 * d.dx, 20 * d.dy);
    recentre(rule);
    // Every event before this move's comes first: none may name the place the
    // pointer left.
    handTo(d.dx, d.dy);
    ASSERT_TRUE(waitForMoves(1));
    settle();
    EXPECT_THAT(moves, ElementsAre(Move{centre().x() + d.dx, centre().y() + d.dy}));
    for (const Move& at : moves) rule.move(at);
    EXPECT_EQ(rule.offset, (Move{0, 0}));
    moves.clear();
  }
}

// Counts the requests the program sends to the X server between two of its
// own no-operations; the window thread sends nothing else meanwhile.
struct RequestCount {
  RequestCount()
      : connection(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection()),
        first(xcb_no_operation(connection).sequence) {}
  std::uint32_t sinceStart() const { return xcb_no_operation(connection).sequence - first - 1; }
  xcb_connection_t* connection;
  std::uint32_t first;
};

TEST_F(DesktopTest, AWarpToWhereThePointerStandsAsksNothingUntilAHandHasMovedIt) {
  ASSERT_NE(hand.display, nullptr);
  startAt(0, 0);
  const QPoint target = window.mapToGlobal(centre());
  {
    const RequestCount count;
    pointer.setCursorPos(target.x(), target.y());
    EXPECT_EQ(count.sinceStart(), 0u);
  }
  EXPECT_EQ(pointer.positionBeforeLastWarp().x, target.x());
  // Moves the window has not handled yet, away and back, still send the warp.
  handTo(4, 3);
  handTo(0, 0);
  {
    const RequestCount count;
    pointer.setCursorPos(target.x(), target.y());
    EXPECT_GT(count.sinceStart(), 0u);
  }
  EXPECT_EQ(pointer.positionBeforeLastWarp().x, target.x());
  EXPECT_EQ(pointer.positionBeforeLastWarp().y, target.y());
  // A move the window has handled sends it too, which finds the pointer there.
  handTo(6, 2);
  const Move moved{centre().x() + 6, centre().y() + 2};
  ASSERT_TRUE(QTest::qWaitFor([&] { return !moves.empty() && moves.back() == moved; }, 10000));
  {
    const RequestCount count;
    pointer.setCursorPos(target.x(), target.y());
    EXPECT_GT(count.sinceStart(), 0u);
  }
  EXPECT_EQ(pointer.positionBeforeLastWarp().x, target.x() + 6);
  EXPECT_EQ(pointer.positionBeforeLastWarp().y, target.y() + 2);
  // The warp's own event puts the pointer back at the target: the next asks nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return moves.back() == centreMove(); }, 10000));
  const RequestCount count;
  pointer.setCursorPos(target.x(), target.y());
  EXPECT_EQ(count.sinceStart(), 0u);
}

TEST_F(DesktopTest, AFastGlideEndsAtTheLatestPlaceWithNoStaleMoveBetween) {
  ASSERT_NE(hand.display, nullptr);
  startAt(-100, -100);
  AnchorRule rule;
  recentre(rule);
  ASSERT_TRUE(waitForMoves(1));
  rule.move(moves.back());
  // A fast glide: all five moves are made before the program handles one.
  for (int step = 1; step <= 5; ++step) handTo(2 * step, step);
  const Move last = pointerNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return moves.back() == last; }, 10000));
  settle();
  EXPECT_EQ(last, (Move{centre().x() + 10, centre().y() + 5}));
  for (std::size_t i = 1; i < moves.size(); ++i) {
    EXPECT_GT(moves[i].x, moves[i - 1].x) << "a stale move came after a later one";
    rule.move(moves[i]);
  }
  EXPECT_EQ(moves.back(), last);
  EXPECT_GT(rule.offset.x, 0);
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
  EXPECT_THAT(buttons,
              ElementsAre(Move{kLeftButton, 0}, Move{kRightButton, 0}, Move{kMiddleButton, 0}));
}

TEST_F(DesktopTest, TypedKeysArriveAsVirtualKeyCodes) {
  struct Typed {
    const char* keys;
    Move expected;
  };
  const Typed kTyped[] = {
      {"b", {'B', 0}},
      {"shift+b", {'B', kShiftBit}},
      {"ctrl+b", {'B', kCtrlBit}},
      {"shift+1", {'1', kShiftBit}},
      {"1", {'1', 0}},
      {"shift+0", {'0', kShiftBit}},
      {"Return", {kKeyEnter, 0}},
      {"KP_Enter", {kKeyEnter, 0}},
      {"shift+ctrl+Up", {kKeyUp, kShiftBit | kCtrlBit}},
      {"Left", {kKeyLeft, 0}},
      {"shift+Down", {kKeyDown, kShiftBit}},
      {"space", {kKeySpace, 0}},
      {"Escape", {kKeyEscape, 0}},
      {"alt+z", {'Z', kAltBit}},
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
  EXPECT_EQ(keys[0].x, kKeyNumpad0 + 5);
}

}  // namespace
