/*
 * Plays the owner's side of the X selection protocol from a stored snapshot. take() claims
 * CLIPBOARD and must succeed before serve(), whose event loop passes each request to answer();
 * that writes the data through put() or putMultiple() and then notifies the requestor. Data larger
 * than pieceBytes_ becomes an entry in transfers_, which moves on as the requestor deletes the
 * property and is dropped when its deadline passes. Entries point into snapshot_ and timestamp_,
 * so neither may change while transfers run.
 */
#include "holder/selection_server.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace holder {
namespace {

// Larger replies go in pieces of this size at most, as toolkits send them.
constexpr std::size_t kPieceBytesCap = 256 * 1024;
// A requestor that stops fetching pieces for this long is given up.
constexpr auto kTransferPatience = std::chrono::seconds(10);

// Turns bytes into the units ChangeProperty counts: 262144 bytes are 65536 units at format 32.
std::size_t unitBytes(const Property& p) {
  return p.format == 32 ? 4 : p.format == 16 ? 2 : 1;
}

}  // namespace

// pieceBytes_ is cut to a multiple of 4 so that no piece splits a 16- or 32-bit unit. A request
// limit of 65535 units gives 262076, just below the cap.
SelectionServer::SelectionServer(XSession& x, Snapshot snapshot)
    : x_(x),
      snapshot_(std::move(snapshot)),
      clipboard_(x.atom("CLIPBOARD")),
      targets_(x.atom("TARGETS")),
      timestampAtom_(x.atom("TIMESTAMP")),
      multiple_(x.atom("MULTIPLE")),
      incr_(x.atom("INCR")),
      pieceBytes_(std::min(kPieceBytesCap, x.maxPropertyBytes() & ~std::size_t{3})) {}

bool SelectionServer::take(xcb_window_t expectedOwner) {
  // Fetched before the grab, because serverTime() may wait a second for its event and other
  // clients are held up while the grab lasts.
  ownedSince_ = x_.serverTime();
  xcb_grab_server(x_.connection());
  const bool stillThere = x_.selectionOwner(clipboard_) == expectedOwner;
  if (stillThere) xcb_set_selection_owner(x_.connection(), x_.window(), clipboard_, ownedSince_);
  xcb_ungrab_server(x_.connection());
  xcb_flush(x_.connection());
  // The server ignores a claim older than the selection's last change without an error, so only
  // asking again shows whether it took effect.
  if (!stillThere || x_.selectionOwner(clipboard_) != x_.window()) return false;
  timestamp_.type = XCB_ATOM_INTEGER;
  timestamp_.format = 32;
  timestamp_.bytes.resize(sizeof ownedSince_);
  std::memcpy(timestamp_.bytes.data(), &ownedSince_, sizeof ownedSince_);
  return true;
}

void SelectionServer::serve() {
  for (;;) {
    // Accepts every event; the one-second limit brings the loop round on a quiet connection too,
    // so that stalled transfers still expire.
    Event event = x_.waitFor([](const xcb_generic_event_t&) { return true; },
                             Clock::now() + std::chrono::seconds(1));
    if (xcb_connection_has_error(x_.connection())) return;
    dropStaleTransfers();
    if (!event) continue;
    switch (kindOf(*event)) {
      case XCB_SELECTION_REQUEST:
        answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
        break;
      case XCB_SELECTION_CLEAR:
        if (reinterpret_cast<const xcb_selection_clear_event_t*>(event.get())->selection ==
            clipboard_)
          return;
        break;
      case XCB_PROPERTY_NOTIFY:
        continueTransfer(*reinterpret_cast<const xcb_property_notify_event_t*>(event.get()));
        break;
      default:
        break;  // errors about vanished requestors and the like need nothing
    }
    xcb_flush(x_.connection());
  }
}

void SelectionServer::answer(const xcb_selection_request_event_t& request) {
  // Old clients name no property: the target's name is then the property.
  const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
  // Stays false for a foreign selection or window, and the notice then carries None, which means
  // refused. The notice must follow the writing, since the requestor reads the property once it
  // arrives.
  bool done = false;
  if (request.selection == clipboard_ && request.owner == x_.window()) {
    done = request.target == multiple_ ? putMultiple(request.requestor, property)
                                       : put(request.requestor, property, request.target);
  }
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = done ? property : xcb_atom_t{XCB_ATOM_NONE};
  xcb_send_event(x_.connection(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
}

bool SelectionServer::put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
  const Property* data = nullptr;
  if (target == targets_) {
    data = &snapshot_.targets;
  } else if (target == timestampAtom_) {
    data = &timestamp_;
  } else if (const Offer* offer = snapshot_.find(target); offer && offer->reply) {
    data = &*offer->reply;
  }
  // Null means the target is absent or was refused. A reply of type None gets past this: nothing
  // is written, yet the request is answered as granted, just as the first owner did.
  if (!data) return false;
  if (data->bytes.size() <= pieceBytes_) {
    write(requestor, property, *data, 0, data->bytes.size());
    return true;
  }
  // Too large for one change: announce the size, then send piece by piece as
  // the requestor deletes the property.
  watch(requestor, true);
  const auto size = static_cast<std::uint32_t>(data->bytes.size());
  xcb_change_property(x_.connection(), XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1,
                      &size);
  // Keyed by window and property, so one requestor can run several transfers at once.
  transfers_[{requestor, property}] = Transfer{data, 0, false, Clock::now() + kTransferPatience};
  return true;
}

// Feeds each target and property pair to put() and writes the list back with None in place of
// failed targets: {TARGETS, p1, MULTIPLE, p2} returns as {TARGETS, p1, None, p2}, as a nested
// MULTIPLE is refused.
bool SelectionServer::putMultiple(xcb_window_t requestor, xcb_atom_t property) {
  std::optional<Property> pairs = x_.takeProperty(requestor, property);
  if (!pairs || pairs->format != 32 || pairs->bytes.size() < 8) return false;
  std::vector<xcb_atom_t> atoms(pairs->bytes.size() / sizeof(xcb_atom_t));
  std::memcpy(atoms.data(), pairs->bytes.data(), atoms.size() * sizeof(xcb_atom_t));
  for (std::size_t i = 0; i + 1 < atoms.size(); i += 2) {
    if (atoms[i] == multiple_ || !put(requestor, atoms[i + 1], atoms[i])) atoms[i] = XCB_ATOM_NONE;
  }
  xcb_change_property(x_.connection(), XCB_PROP_MODE_REPLACE, requestor, property, pairs->type, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  return true;
}

void SelectionServer::write(xcb_window_t requestor, xcb_atom_t property, const Property& data,
                            std::size_t offset, std::size_t length) {
  if (data.type == XCB_ATOM_NONE) return;  // the owner wrote nothing either
  xcb_change_property(x_.connection(), XCB_PROP_MODE_REPLACE, requestor, property, data.type,
                      data.format, static_cast<std::uint32_t>(length / unitBytes(data)),
                      data.bytes.data() + offset);
}

void SelectionServer::continueTransfer(const xcb_property_notify_event_t& event) {
  // Our own writes raise this event too, with another state; acting on them would overwrite pieces
  // not yet fetched.
  if (event.state != XCB_PROPERTY_DELETE) return;
  auto it = transfers_.find({event.window, event.atom});
  if (it == transfers_.end()) return;
  Transfer& t = it->second;
  if (t.finished) {
    transfers_.erase(it);
    watch(event.window, false);
    return;
  }
  // 600000 bytes in pieces of 262144 go out as 262144, 262144, 75712 and 0; the empty piece tells
  // the requestor that the data is complete.
  const std::size_t left = t.data->bytes.size() - t.sentBytes;
  const std::size_t piece = std::min(left, pieceBytes_);
  write(event.window, event.atom, *t.data, t.sentBytes, piece);
  t.sentBytes += piece;
  t.finished = piece == 0;
  t.deadline = Clock::now() + kTransferPatience;
  if (t.finished) {
    // Erase first: watch() keeps the events on while it finds an entry for this window.
    transfers_.erase(it);
    watch(event.window, false);
  }
}

void SelectionServer::dropStaleTransfers() {
  const Clock::time_point now = Clock::now();
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if (it->second.deadline > now) {
      ++it;
      continue;
    }
    const xcb_window_t requestor = it->first.first;
    it = transfers_.erase(it);
    watch(requestor, false);
  }
}

void SelectionServer::watch(xcb_window_t requestor, bool on) {
  if (!on) {
    for (const auto& [key, transfer] : transfers_)
      if (key.first == requestor) return;  // another transfer still needs the events
  }
  const std::uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
  xcb_change_window_attributes(x_.connection(), requestor, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace holder
