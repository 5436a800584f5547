// Which of Qt's platforms Tonefield asks for. On a Wayland session that also
// runs an X server (Xwayland) it takes Qt's xcb platform: handing the
// selection over to clipholder at exit needs X11's clipboard, since a Wayland
// compositor may offer no clipboard to a program without a window.
#pragma once

namespace app {

// The platform to ask Qt for, from the environment's QT_QPA_PLATFORM,
// WAYLAND_DISPLAY and DISPLAY (nullptr for a variable that is not set):
// "xcb" when WAYLAND_DISPLAY and DISPLAY are both set and not empty and the
// user set no QT_QPA_PLATFORM; nullptr to leave the choice to Qt.
const char* chosenQtPlatform(const char* qpaPlatform, const char* waylandDisplay,
                             const char* display);

}  // namespace app
