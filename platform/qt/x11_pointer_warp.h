// Pointer warps on X11 that no stale pointer event can undo. Warps through
// xcb and keeps the request's sequence number; a native event filter then
// makes every pointer event made before the warp report the warp's target, so
// that a move queued before the warp reaches the window at the target and is
// not handed on at the place the pointer has left. Under Xwayland the filter
// also holds back the motion that only reports the pointer arriving on the
// window (see gatePointerArrival). A warp to where the pointer stands, with no
// move made since the last one, asks the server nothing.
#pragma once

#include <QPoint>
#include <functional>

namespace platform::qt {

// Installs the filter on the application when the session is on X11; does
// nothing elsewhere. Call once, after creating the QApplication.
void installX11PointerWarp();

// Warps the pointer to screen pixel (x, y) through the filter and sets from
// to where it stood at that moment (the target itself when it stood there and
// no request went out); false when the filter is not installed or cannot
// express the target (a scaled screen).
bool x11WarpPointer(int x, int y, QPoint& from);

// True when the X server is Xwayland, on a Wayland session; false off X11.
bool x11OnXwayland();

// Under Xwayland with a relative device (a compositor that reports relative
// motion), hands onMotion each motion of that device, in pixels, from its
// raw events, and returns true; false elsewhere. The relative device reports
// every move, where X's positions may leave one out: Xwayland merges a move
// queued as a warp is made into the warp's own motion, which reports the
// warp's target. An empty onMotion stops it.
bool x11FollowRelativeMotion(std::function<void(double dx, double dy)> onMotion);

}  // namespace platform::qt
