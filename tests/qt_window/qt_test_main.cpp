// Runs the tests inside a QApplication, on the offscreen platform unless the
// caller chose one.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/qt_window_system.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  platform::qt::keepPointerMovesCurrent();
  return RUN_ALL_TESTS();
}
