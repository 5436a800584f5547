#include "platform/qt/x11_pointer_warp.h"

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include "platform/qt/x11_raw_motion.h"
#include "platform/qt/x11_stale_motion.h"

// Xlib comes after Qt: its macros (None, Bool, KeyPress...) clash with Qt names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace platform::qt {
namespace {

constexpr std::uint16_t kXiHierarchyChanged = 11;

class PointerWarpFilter final : public QAbstractNativeEventFilter {
 public:
  PointerWarpFilter(xcb_connection_t* connection, Display* display)
      : connection_(connection), display_(display), root_(DefaultRootWindow(display)) {
    xiOpcode_ = queryOpcode("XInputExtension");
    if (xiOpcode_ != 0) readMasterPointers();
    xwayland_ = xwayland_ || queryOpcode("XWAYLAND") != 0;
    watchRawMotion();
  }

  bool onXwayland() const { return xwayland_; }

  ~PointerWarpFilter() override {
    if (raw_) XCloseDisplay(raw_);
  }

  // Hands each raw motion of Xwayland's relative device to onMotion, and
  // keeps those events from Qt; false, and nothing watched, without such a
  // device. An empty onMotion stops the watch.
  bool followRelativeMotion(std::function<void(double dx, double dy)> onMotion) {
    if (!onMotion) {
      relativeMotion_ = nullptr;
      return true;
    }
    if (!xwayland_ || arrival_.relativeDevice == 0) return false;
    relativeMotion_ = std::move(onMotion);
    selectRawMotion(arrival_.relativeDevice);
    return true;
  }

  // Reads where the pointer stands and warps it with the server grabbed, so
  // that no other client's move can fall between the two. Returns the place
  // the warp took the pointer from: the target itself while the pointer is
  // still arriving on the window. Asks the server nothing when the pointer
  // stands at the target (see standsAtTarget): such a warp would move
  // nothing and make no event.
  QPoint warp(std::int16_t x, std::int16_t y) {
    if (standsAtTarget(x, y)) return QPoint(x, y);
    const auto root = static_cast<xcb_window_t>(root_);
    xcb_grab_server(connection_);
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> where(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root), nullptr),
        &std::free);
    const xcb_void_cookie_t cookie =
        xcb_warp_pointer(connection_, XCB_NONE, root, 0, 0, 0, 0, x, y);
    xcb_ungrab_server(connection_);
    xcb_flush(connection_);
    warp_ = {cookie.sequence, x, y, true};
    warped_ = true;
    // Where the pointer only arrived, no hand has moved it yet.
    const bool arriving = xwayland_ && !arrival_.open;
    return where && !arriving ? QPoint(where->root_x, where->root_y) : QPoint(x, y);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    if (isHierarchyChange(message)) readMasterPointers();
    const auto isMaster = [this](std::uint16_t device) {
      return std::find(masters_.begin(), masters_.end(), device) != masters_.end();
    };
    if (relativeMotion_) {
      if (const auto raw = rawMotionOf(message, xiOpcode_, arrival_.relativeDevice)) {
        relativeMotion_(raw->dx, raw->dy);
        return true;
      }
    }
    if (settlePointerEvent(message, warp_, xiOpcode_, isMaster) == MotionFate::kDrop) return true;
    // Motion held back while the pointer arrives is no sighting.
    if (xwayland_ &&
        gatePointerArrival(message, warp_, warped_, xiOpcode_, arrival_) == MotionFate::kDrop) {
      return true;
    }
    notePointerSighting(message, xiOpcode_, sighting_);
    return false;
  }

 private:
  std::uint8_t queryOpcode(const char* name) {
    const auto cookie =
        xcb_query_extension(connection_, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection_, cookie, nullptr), &std::free);
    return reply && reply->present ? reply->major_opcode : 0;
  }

  // Raw events go to the root window alone; a selection for the one device
  // leaves Qt's own selections on the root, made for all devices, as they are.
  void selectRawMotion(std::uint16_t device) {
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{device, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, root_, &mask, 1);
    XFlush(display_);
  }

  // Lists the master pointers; a hierarchy change can add or remove one.
  // Xwayland before 23.1 has no extension of its own but names its devices.
  void readMasterPointers() {
    masters_.clear();
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    if (!devices) return;
    constexpr char kXwaylandDevice[] = "xwayland-pointer";
    constexpr char kXwaylandRelative[] = "xwayland-relative-pointer";
    arrival_.relativeDevice = 0;
    for (int i = 0; i < count; ++i) {
      if (devices[i].use == XIMasterPointer) {
        masters_.push_back(static_cast<std::uint16_t>(devices[i].deviceid));
      }
      if (devices[i].name &&
          std::strncmp(devices[i].name, kXwaylandDevice, sizeof kXwaylandDevice - 1) == 0) {
        xwayland_ = true;
      }
      if (devices[i].name &&
          std::strncmp(devices[i].name, kXwaylandRelative, sizeof kXwaylandRelative - 1) == 0) {
        xwayland_ = true;
        arrival_.relativeDevice = static_cast<std::uint16_t>(devices[i].deviceid);
      }
    }
    XIFreeDeviceInfo(devices);
    if (relativeMotion_ && arrival_.relativeDevice != 0) selectRawMotion(arrival_.relativeDevice);
  }

  // A connection of its own that hears every device's raw motion, wherever
  // the pointer is and whoever has grabbed it, and is read only by
  // standsAtTarget: its events wait in the socket and wake nobody. Without
  // XInput 2.1 there is none, and every re-centre warps.
  void watchRawMotion() {
    if (xiOpcode_ == 0) return;
    raw_ = XOpenDisplay(DisplayString(display_));
    if (!raw_) return;
    int major = 2, minor = 1;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(raw_, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(raw_, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
      XCloseDisplay(raw_);
      raw_ = nullptr;
      return;
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawMotion);
    XIEventMask mask{XIAllDevices, static_cast<int>(bits.size()), bits.data()};
    XISelectEvents(raw_, DefaultRootWindow(raw_), &mask, 1);
    XSync(raw_, False);
  }

  // True when any device has moved the pointer since the last call, or when
  // that cannot be known; reads what has come without asking the server.
  bool rawMotionSinceLastLook() {
    if (!raw_) return true;
    bool moved = false;
    while (XEventsQueued(raw_, QueuedAfterReading) > 0) {
      XEvent event;
      XNextEvent(raw_, &event);
      moved = true;
    }
    return moved;
  }

  // The pointer stands at (x, y) when the last event the program handled put
  // it there and no device has moved it since the previous re-centre. The X
  // server hands a move's raw event to the watching connection before it
  // answers the client that made the move, in the same pass as the move's
  // pointer events: a move that any client can know to have been made is
  // seen here, even while its pointer event is still on its way to the
  // window. A move the server has not yet made is one made after this
  // re-centre, as it would be had the warp gone out. Warps of other clients
  // make no raw event; the pointer event or the leave they cause updates the
  // sighting. Under Xwayland, not while the pointer is still arriving.
  bool standsAtTarget(std::int16_t x, std::int16_t y) {
    // Looks every time, so that a move before a warp that went out is not
    // taken for one after it.
    const bool moved = rawMotionSinceLastLook();
    const bool arriving = xwayland_ && !arrival_.open;
    return !moved && !arriving && warped_ && sighting_.known && sighting_.x == x &&
           sighting_.y == y;
  }

  bool isHierarchyChange(const void* message) const {
    const auto* event = static_cast<const xcb_ge_generic_event_t*>(message);
    return xiOpcode_ != 0 && (event->response_type & 0x7f) == XCB_GE_GENERIC &&
           event->extension == xiOpcode_ && event->event_type == kXiHierarchyChanged;
  }

  xcb_connection_t* connection_;
  Display* display_;
  ::Window root_;
  std::uint8_t xiOpcode_ = 0;
  std::vector<std::uint16_t> masters_;
  WarpMark warp_;
  PointerSighting sighting_;
  Display* raw_ = nullptr;
  bool warped_ = false;
  // Xwayland names itself by an extension of its own.
  bool xwayland_ = false;
  ArrivalGate arrival_;
  std::function<void(double, double)> relativeMotion_;
};

PointerWarpFilter* installedFilter = nullptr;

}  // namespace

void installX11PointerWarp() {
  if (installedFilter || !qGuiApp) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection() || !x11->display()) return;
  // Lives as long as the program: the application keeps a pointer to it.
  installedFilter = new PointerWarpFilter(x11->connection(), x11->display());
  qGuiApp->installNativeEventFilter(installedFilter);
}

bool x11OnXwayland() {
  return installedFilter && installedFilter->onXwayland();
}

bool x11FollowRelativeMotion(std::function<void(double dx, double dy)> onMotion) {
  return installedFilter && installedFilter->followRelativeMotion(std::move(onMotion));
}

bool x11WarpPointer(int x, int y, QPoint& from) {
  if (!installedFilter) return false;
  // Qt's logical pixels are X's pixels only on an unscaled screen.
  const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen || screen->devicePixelRatio() != 1.0) return false;
  const int clampedX = std::clamp(x, -32768, 32767), clampedY = std::clamp(y, -32768, 32767);
  from = installedFilter->warp(static_cast<std::int16_t>(clampedX),
                               static_cast<std::int16_t>(clampedY));
  return true;
}

}  // namespace platform::qt
