// The clipboard monitor window as a real Qt widget that is never shown. Its
// controls carry the monitor's names as object names (lblFormat0..7,
// txtClipboardText, picBitmap, lstFiles).
#pragma once

#include <memory>

#include "platform/monitor_window.h"

class QWidget;

namespace platform::qt {

// Needs a QApplication; every call runs on its thread.
std::unique_ptr<MonitorWindows> makeQtMonitorWindows();

// The widget behind a window made by makeQtMonitorWindows, for tests.
QWidget* monitorWidget(MonitorWindow& window);

}  // namespace platform::qt
