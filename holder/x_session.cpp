/*
 * Wraps one xcb connection and the input-only window through which this client holds properties
 * and receives events. Queries send a request and block for its reply, while waits with a deadline
 * go through waitFor(), which drains xcb's queue before sleeping on the socket. It does not flush,
 * so a caller must first flush the requests whose events it awaits, as serverTime() does.
 */
#include "holder/x_session.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace holder {
namespace {

template <typename Reply>
struct ReplyFree {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyFree<Reply>>;

// The 32-bit units asked for per GetProperty round trip.
constexpr std::uint32_t kReadUnits = 1u << 20;

}  // namespace

XSession::XSession() {
  connection_ = xcb_connect(nullptr, nullptr);
  // xcb_connect() returns an object even on failure, which the destructor still has to disconnect.
  // window_ is set last, so ok() stays false on each early return.
  if (xcb_connection_has_error(connection_)) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  if (!screen) return;
  const xcb_window_t window = xcb_generate_id(connection_);
  // serverTime() depends on this mask: without it no PropertyNotify would arrive for the own
  // window.
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  const char name[] = "clipholder";
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                      8, sizeof name - 1, name);
  xcb_flush(connection_);
  window_ = window;
}

XSession::~XSession() {
  if (connection_) xcb_disconnect(connection_);
}

xcb_atom_t XSession::atom(const std::string& name) {
  ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string XSession::atomName(xcb_atom_t atom) {
  ReplyPtr<xcb_get_atom_name_reply_t> reply(
      xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

// None stands both for a selection without an owner and for a failed request.
xcb_window_t XSession::selectionOwner(xcb_atom_t selection) {
  ReplyPtr<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, selection), nullptr));
  return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// Appending zero bytes leaves the property as it is but still raises a PropertyNotify, whose time
// field is the server's clock.
xcb_timestamp_t XSession::serverTime() {
  const xcb_atom_t stamp = atom("_CLIPHOLDER_TIME");
  xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stamp, XCB_ATOM_STRING, 8, 0,
                      nullptr);
  xcb_flush(connection_);
  Event event = waitFor(
      [&](const xcb_generic_event_t& e) {
        if (kindOf(e) != XCB_PROPERTY_NOTIFY) return false;
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        return p.window == window_ && p.atom == stamp;
      },
      Clock::now() + std::chrono::seconds(1));
  if (!event) return XCB_CURRENT_TIME;
  return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
}

Event XSession::next() {
  return Event(xcb_wait_for_event(connection_));
}

// Events read along with earlier replies sit in xcb's queue, where poll() cannot see them, hence
// the drain first; a match found there is returned even after the deadline. Each sleep lasts 1000
// ms at most, so 2500 ms left become 1000, 1000 and 500.
Event XSession::waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                        Clock::time_point deadline) {
  for (;;) {
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
      Event event(raw);
      if (wanted(*event)) return event;
      // The event is freed right after this call, so the handler must not keep a reference to it.
      if (fallback_) fallback_(*event);
    }
    if (xcb_connection_has_error(connection_)) return nullptr;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return nullptr;
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
  }
}

// The server deletes the property only with the read that leaves bytes_after at 0, so earlier
// rounds lose nothing. Offsets count 4-byte units: 10 MiB arrive as 4, 4 and 2 MiB from offsets 0,
// 1048576 and 2097152. A property that exists but is empty gives a result without bytes, not
// nullopt.
std::optional<Property> XSession::takeProperty(xcb_window_t window, xcb_atom_t property) {
  Property result;
  std::uint32_t offsetUnits = 0;
  for (;;) {
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 1, window, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, offsetUnits, kReadUnits),
                               nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    result.type = reply->type;
    result.format = reply->format;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    result.bytes.insert(result.bytes.end(), data, data + length);
    if (reply->bytes_after == 0) return result;
    offsetUnits += static_cast<std::uint32_t>(length) / 4;
  }
}

std::size_t XSession::maxPropertyBytes() const {
  // Leaves room for the request's own header (with a big-request length).
  const std::size_t requestBytes = std::size_t{xcb_get_maximum_request_length(connection_)} * 4;
  // The test keeps the unsigned difference from wrapping when the limit is 0, as xcb reports it
  // for a broken connection.
  return requestBytes > 64 ? requestBytes - 64 : 0;
}

}  // namespace holder
