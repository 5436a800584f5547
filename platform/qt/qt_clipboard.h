// The desktop clipboard through Qt: file drops are offered as file managers
// paste them (text/uri-list, x-special/gnome-copied-files, plain paths).
#pragma once

#include <memory>

#include "platform/clipboard.h"

namespace platform {

// Needs a QGuiApplication; every call runs on its thread.
std::unique_ptr<Clipboard> makeQtClipboard();

}  // namespace platform
