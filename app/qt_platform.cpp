#include "app/qt_platform.h"

namespace app {
namespace {

bool given(const char* value) {
  return value && *value != '\0';
}

}  // namespace

const char* chosenQtPlatform(const char* qpaPlatform, const char* waylandDisplay,
                             const char* display) {
  // A QT_QPA_PLATFORM set, even to nothing, is the user's own choice.
  if (qpaPlatform) return nullptr;
  return given(waylandDisplay) && given(display) ? "xcb" : nullptr;
}

}  // namespace app
