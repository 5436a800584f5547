/*
 * Sends synthetic Qt input to a real, shown window and checks which handler calls come out, and in
 * what order. The fixture installs handlers that turn their arguments into short strings and
 * append them to one list. Tests compare that whole list, so an extra or missing call fails as
 * surely as a wrong one. Nothing empties the list within a test, so a later expectation still
 * includes the earlier calls.
 */
#include "platform/qt/main_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "platform/input_codes.h"

namespace {

using ::testing::ElementsAre;
using namespace platform::input;

// The record of one handler call, as the fixture writes it.
std::string call(const char* what, int a, int b) {
  return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
}

struct MainWindowTest : ::testing::Test {
  MainWindowTest() {
    window.setHandlers({
        .keyDown = [this](int code, int shift) { record("key", code, shift); },
        .mouseDown = [this](int button, int shift) { record("button", button, shift); },
        .mouseMove = [this](double x, double y) { record("move", int(x), int(y)); },
        .closeRequested = [this] { calls.push_back("close"); },
    });
    window.resize(400, 300);
    window.show();
    // The constructor cannot use an ASSERT macro, which returns from its function, so a window
    // that never shows is only reported and the test body still runs.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void record(const char* what, int a, int b) { calls.push_back(call(what, a, b)); }
  platform::qt::MainWindow window;
  std::vector<std::string> calls;
};

TEST_F(MainWindowTest, PassesKeysOnAsVirtualKeyCodes) {
  // A click is a press and a release, yet one record per click is expected, so releases must reach
  // no handler. The letter arrives as 'B' with or without Shift; the modifiers travel in the
  // second argument.
  QTest::keyClick(&window, Qt::Key_B, Qt::ShiftModifier);
  QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_B);
  // The shifted symbol must come back as the key it sits on: '!' with Shift is expected as '1'
  // plus the shift bit.
  QTest::keyClick(&window, Qt::Key_Exclam, Qt::ShiftModifier);
  // The keypad flag selects another code and sets no bit: 5 becomes kKeyNumpad0 + 5 with 0 as its
  // shift.
  QTest::keyClick(&window, Qt::Key_5, Qt::KeypadModifier);
  QTest::keyClick(&window, Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier);
  QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&window, Qt::Key_Tab);
  QTest::keyClick(&window, Qt::Key_F6);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_THAT(
      calls,
      ElementsAre(call("key", 'B', kShiftBit), call("key", 'B', kCtrlBit), call("key", 'B', 0),
                  call("key", '1', kShiftBit), call("key", kKeyNumpad0 + 5, 0),
                  call("key", kKeyUp, kShiftBit | kCtrlBit), call("key", kKeyEnter, 0),
                  call("key", kKeyTab, 0), call("key", kKeyF6, 0), call("key", kKeyEscape, 0)));
}

TEST_F(MainWindowTest, PassesRepeatsOnLikePresses) {
  // The last argument marks the event as an auto-repeat.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&window, &repeat);
  QCoreApplication::sendEvent(&window, &repeat);
  EXPECT_THAT(calls, ElementsAre(call("key", kKeyDown, 0), call("key", kKeyDown, 0)));
}

TEST_F(MainWindowTest, PassesButtonsAndMovesOn) {
  QTest::mouseMove(&window, QPoint(10, 20));
  QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
  QTest::mousePress(&window, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mouseRelease(&window, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mousePress(&window, Qt::MiddleButton, Qt::AltModifier, QPoint(10, 20));
  QTest::mouseRelease(&window, Qt::MiddleButton, Qt::AltModifier, QPoint(10, 20));
  EXPECT_THAT(calls, ElementsAre("move 10 20", call("button", kLeftButton, 0),
                                 call("button", kRightButton, kShiftBit),
                                 call("button", kMiddleButton, kAltBit)));
}

TEST_F(MainWindowTest, TakesMovesFromAnotherSourceInPlaceOfQts) {
  // Of (10, 20) and (30, 40) only the second may arrive while Qt's moves are off. Once they are on
  // again (50, 60) arrives, and after detach even a delivered move is lost.
  window.setQtPointerMoves(false);
  QTest::mouseMove(&window, QPoint(10, 20));
  window.deliverPointerMove(30, 40);
  window.setQtPointerMoves(true);
  QTest::mouseMove(&window, QPoint(50, 60));
  window.detach();
  window.deliverPointerMove(70, 80);
  EXPECT_THAT(calls, ElementsAre("move 30 40", "move 50 60"));
}

TEST_F(MainWindowTest, AsksToEndOnCloseAndStaysSilentOnceDetached) {
  window.close();
  EXPECT_THAT(calls, ElementsAre("close"));
  window.detach();
  QTest::keyClick(&window, Qt::Key_A);
  // The list still holds only the first "close": a detached window closes without asking.
  window.close();
  EXPECT_THAT(calls, ElementsAre("close"));
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
