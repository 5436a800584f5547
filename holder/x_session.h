// One xcb connection with a hidden window of its own: atoms, server
// timestamps, waiting for events with a deadline, and whole-property reads.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holder {

using Clock = std::chrono::steady_clock;

struct EventFree {
  void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventFree>;

// A property's value as the server holds it.
struct Property {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 8;  // bits per unit: 8, 16 or 32
  std::vector<std::uint8_t> bytes;
};

class XSession {
 public:
  // Connects to $DISPLAY; ok() is false when that failed.
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return window_ != XCB_WINDOW_NONE; }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t window() const { return window_; }
  xcb_atom_t atom(const std::string& name);
  std::string atomName(xcb_atom_t atom);
  xcb_window_t selectionOwner(xcb_atom_t selection);

  // A current server time, read from the property change it causes on the
  // own window; CurrentTime when none arrives in time.
  xcb_timestamp_t serverTime();

  // The next event for which wanted is true, before deadline; other events
  // go to the fallback handler when one is set, or are dropped.
  Event waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                Clock::time_point deadline);
  // The next event of any kind; null when the connection broke.
  Event next();
  void setFallback(std::function<void(const xcb_generic_event_t&)> handler) {
    fallback_ = std::move(handler);
  }

  // Reads the whole property, deleting it once read; nullopt if it is absent.
  std::optional<Property> takeProperty(xcb_window_t window, xcb_atom_t property);
  // The most bytes one property change may carry on this server.
  std::size_t maxPropertyBytes() const;

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  std::function<void(const xcb_generic_event_t&)> fallback_;
};

// The event's kind without the "sent by a client" bit.
inline std::uint8_t kindOf(const xcb_generic_event_t& event) {
  return event.response_type & 0x7f;
}

}  // namespace holder
