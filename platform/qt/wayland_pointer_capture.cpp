#include "platform/qt/wayland_pointer_capture.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/log.h"
#include "pointer-constraints-client-protocol.h"
#include "relative-pointer-client-protocol.h"

namespace platform::qt {
namespace {

// The highest versions whose events the listeners below handle.
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kConstraintsVersion = 1;
constexpr std::uint32_t kRelativeVersion = 1;
// wl_pointer.release came with version 3 of the seat.
constexpr std::uint32_t kPointerReleaseVersion = 3;

// Binds the seat, the pointer constraints and the relative pointer manager
// from a registry of its own, and keeps every object it makes on an event
// queue of its own, so that Qt's dispatching never calls into it.
//
// Qt's Wayland platform reads the display's socket itself (on a thread of its
// own in Qt 6.4) and, after every read, wakes the window thread to dispatch
// its default queue. Events for this queue are sorted into it by that same
// read. So this class never reads the socket: it dispatches what is already
// queued, on the window thread, each time the event loop is about to wait.
// Every read wakes the loop, and the loop always passes aboutToBlock before it
// waits again, so no event sits unhandled until some later wake. Reading the
// socket here as well (prepare_read_queue and read_events behind a socket
// notifier) would make the window thread a second reader: read_events waits
// for every prepared reader, Qt's included, and a notifier fired for bytes
// that Qt's reader has already taken would block the window until the
// compositor next sends something.
class Capture final : public WaylandPointerCapture {
 public:
  Capture(QWidget& window, wl_display* display, std::function<void(double, double)> onMotion)
      : window_(window), display_(display), onMotion_(std::move(onMotion)) {
    queue_ = wl_display_create_queue(display_);
    // A wrapper puts the registry, and so all it binds, on the queue without
    // moving the display itself off Qt's.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
  }

  ~Capture() override {
    if (dispatchHook_) QObject::disconnect(dispatchHook_);
    dropPointer();
    if (constraints_) zwp_pointer_constraints_v1_destroy(constraints_);
    if (relativeManager_) zwp_relative_pointer_manager_v1_destroy(relativeManager_);
    if (seat_) {
      if (seatVersion_ >= kPointerReleaseVersion) {
        wl_seat_release(seat_);
      } else {
        wl_seat_destroy(seat_);
      }
    }
    wl_registry_destroy(registry_);
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
  }

  // Learns the globals, then the seat's capabilities: two round trips on the
  // queue. Blocking here is safe beside Qt's reader, which libwayland lets
  // read for both; the reply to each round trip is bound to come.
  bool start() {
    if (wl_display_roundtrip_queue(display_, queue_) < 0) return false;
    if (!constraints_ || !relativeManager_ || !seat_) return false;
    if (wl_display_roundtrip_queue(display_, queue_) < 0) return false;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return false;
    dispatchHook_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &window_,
                                     [this] { dispatchQueued(); });
    return true;
  }

  std::string missingProtocols() const {
    std::string missing;
    const auto add = [&missing](const char* name) {
      missing += missing.empty() ? name : std::string(" and ") + name;
    };
    if (!constraints_) add(zwp_pointer_constraints_v1_interface.name);
    if (!relativeManager_) add(zwp_relative_pointer_manager_v1_interface.name);
    if (!seat_) add(wl_seat_interface.name);
    return missing;
  }

  void setActive(bool active) override {
    active_ = active;
    if (active) {
      lock();
    } else {
      unlock();
    }
    wl_display_flush(display_);
  }

 private:
  void dispatchQueued() {
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return;
    wl_display_flush(display_);
  }

  wl_surface* windowSurface() const {
    QWindow* handle = window_.windowHandle();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!handle || !native) return nullptr;
    return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle));
  }

  void lock() {
    if (locked_ || !pointer_) return;
    wl_surface* surface = windowSurface();
    if (!surface) return;
    // Persistent: the compositor engages the lock again by itself whenever it
    // had to lift it while the window stays active (another surface took the
    // pointer for a moment).
    locked_ = zwp_pointer_constraints_v1_lock_pointer(
        constraints_, surface, pointer_, nullptr, ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
    // Where the pointer shows once the lock ends: the window's centre, in the
    // coordinates of its surface, which spans the frame.
    const QRect frame = window_.frameGeometry();
    zwp_locked_pointer_v1_set_cursor_position_hint(locked_,
                                                   wl_fixed_from_double(frame.width() / 2.0),
                                                   wl_fixed_from_double(frame.height() / 2.0));
    // The hint is the surface's pending state; a commit without a new buffer
    // changes nothing else Qt has shown.
    wl_surface_commit(surface);
  }

  void unlock() {
    if (!locked_) return;
    zwp_locked_pointer_v1_destroy(locked_);
    locked_ = nullptr;
  }

  void takePointer() {
    if (pointer_) return;
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
    relative_ = zwp_relative_pointer_manager_v1_get_relative_pointer(relativeManager_, pointer_);
    zwp_relative_pointer_v1_add_listener(relative_, &kRelativeListener, this);
    if (active_) lock();
  }

  void dropPointer() {
    unlock();
    if (relative_) zwp_relative_pointer_v1_destroy(relative_);
    relative_ = nullptr;
    if (pointer_) {
      if (seatVersion_ >= kPointerReleaseVersion) {
        wl_pointer_release(pointer_);
      } else {
        wl_pointer_destroy(pointer_);
      }
    }
    pointer_ = nullptr;
    overWindow_ = false;
  }

  static Capture* self(void* data) { return static_cast<Capture*>(data); }

  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    Capture* c = self(data);
    const auto bind = [&](const wl_interface& type, std::uint32_t highest) {
      return wl_registry_bind(registry, name, &type, std::min(version, highest));
    };
    if (!c->seat_ && std::strcmp(interface, wl_seat_interface.name) == 0) {
      c->seatVersion_ = std::min(version, kSeatVersion);
      c->seatName_ = name;
      c->seat_ = static_cast<wl_seat*>(bind(wl_seat_interface, kSeatVersion));
      wl_seat_add_listener(c->seat_, &kSeatListener, c);
    } else if (!c->constraints_ &&
               std::strcmp(interface, zwp_pointer_constraints_v1_interface.name) == 0) {
      c->constraints_ = static_cast<zwp_pointer_constraints_v1*>(
          bind(zwp_pointer_constraints_v1_interface, kConstraintsVersion));
    } else if (!c->relativeManager_ &&
               std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
      c->relativeManager_ = static_cast<zwp_relative_pointer_manager_v1*>(
          bind(zwp_relative_pointer_manager_v1_interface, kRelativeVersion));
    }
  }

  static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
    // A seat that goes takes its pointer along; the protocols' globals stay.
    Capture* c = self(data);
    if (c->seat_ && name == c->seatName_) c->dropPointer();
  }

  static void capabilities(void* data, wl_seat*, std::uint32_t caps) {
    Capture* c = self(data);
    if ((caps & WL_SEAT_CAPABILITY_POINTER) != 0) {
      c->takePointer();
    } else {
      c->dropPointer();
    }
  }

  static void seatName(void*, wl_seat*, const char*) {}

  static void enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t,
                    wl_fixed_t) {
    Capture* c = self(data);
    c->overWindow_ = surface != nullptr && surface == c->windowSurface();
  }

  static void leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    self(data)->overWindow_ = false;
  }

  static void motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
  static void button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                     std::uint32_t) {}
  static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
  static void frame(void*, wl_pointer*) {}
  static void axisSource(void*, wl_pointer*, std::uint32_t) {}
  static void axisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void axisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  static void axisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

  // The accelerated motion: it is what moves the pointer on the screen, as on
  // X11, where the server applies the acceleration before the program sees
  // the pointer's position. A device without acceleration (a virtual pointer)
  // reports the same figures in both.
  static void relativeMotion(void* data, zwp_relative_pointer_v1*, std::uint32_t, std::uint32_t,
                             wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t, wl_fixed_t) {
    Capture* c = self(data);
    if (c->overWindow_) c->onMotion_(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
  }

  static constexpr wl_registry_listener kRegistryListener{&global, &globalRemove};
  static constexpr wl_seat_listener kSeatListener{&capabilities, &seatName};
  static constexpr wl_pointer_listener kPointerListener{
      &enter, &leave,      &motion,   &button,       &axis,
      &frame, &axisSource, &axisStop, &axisDiscrete, &axisValue120};
  static constexpr zwp_relative_pointer_v1_listener kRelativeListener{&relativeMotion};

  QWidget& window_;
  wl_display* display_;
  std::function<void(double, double)> onMotion_;
  wl_event_queue* queue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t seatName_ = 0;
  std::uint32_t seatVersion_ = 0;
  zwp_pointer_constraints_v1* constraints_ = nullptr;
  zwp_relative_pointer_manager_v1* relativeManager_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  zwp_relative_pointer_v1* relative_ = nullptr;
  zwp_locked_pointer_v1* locked_ = nullptr;
  bool active_ = false;
  bool overWindow_ = false;
  QMetaObject::Connection dispatchHook_;
};

}  // namespace

std::unique_ptr<WaylandPointerCapture> startWaylandPointerCapture(
    QWidget& window, Logger& log, std::function<void(double, double)> onMotion) {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration(
                               QByteArrayLiteral("wl_display")))
                         : nullptr;
  if (!display) {
    log.log("no Wayland display to capture the pointer on: the pointer is not captured");
    return nullptr;
  }
  auto capture = std::make_unique<Capture>(window, display, std::move(onMotion));
  if (!capture->start()) {
    const std::string missing = capture->missingProtocols();
    log.log(missing.empty()
                ? std::string("cannot reach the compositor to capture the pointer: "
                              "the pointer is not captured")
                : "the compositor offers no " + missing + ": the pointer is not captured");
    return nullptr;
  }
  return capture;
}

}  // namespace platform::qt
