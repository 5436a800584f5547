/*
 * Borrows Qt's own X connection at each call, for key lookup and for button injection.
 */
#include "platform/qt/qt_x11.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

// Xlib comes after Qt: its macros (None, Bool, KeyPress...) clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace platform::qt {
namespace {

Display* x11Display() {
  auto* app = qGuiApp;
  if (!app) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

}  // namespace

std::array<std::uint32_t, 2> x11KeysymsOfKeycode(std::uint32_t keycode, int group) {
  Display* display = x11Display();
  // X keycodes run from 8 to 255 and KeyCode is one byte: without this test 264 would be cast to
  // 8.
  if (!display || keycode < 8 || keycode > 255) return {0, 0};
  const auto code = static_cast<KeyCode>(keycode);
  return {static_cast<std::uint32_t>(XkbKeycodeToKeysym(display, code, group, 0)),
          static_cast<std::uint32_t>(XkbKeycodeToKeysym(display, code, group, 1))};
}

bool x11FakeButton(unsigned button, bool press) {
  Display* display = x11Display();
  if (!display) return false;
  XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
  // Xlib buffers the request, and the flush sends it now. The result tells that a display was
  // there, not that the server acted.
  XFlush(display);
  return true;
}

}  // namespace platform::qt
