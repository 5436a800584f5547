/*
 * Copies what a selection's owner offers into memory, so that it can be served after the owner is
 * gone. copySelection asks the owner for its list of targets, then runs convert once for each
 * target worth keeping and gathers the answers in a Snapshot. The requests go out one after
 * another and share one property on the session's window, so each conversion has to finish before
 * the next begins.
 */
#include "holder/selection_copy.h"

#include <cstring>
#include <string>

namespace holder {
namespace {

// Targets that the holder answers itself, or whose conversion has side
// effects on the owner's data.
constexpr const char* kNotCopied[] = {"TARGETS", "TIMESTAMP",        "MULTIPLE",
                                      "DELETE",  "INSERT_SELECTION", "INSERT_PROPERTY"};

bool isPropertyEvent(const xcb_generic_event_t& e, xcb_window_t window, xcb_atom_t property,
                     std::uint8_t state) {
  if (kindOf(e) != XCB_PROPERTY_NOTIFY) return false;
  const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
  return p.window == window && p.atom == property && p.state == state;
}

}  // namespace

std::optional<Property> convert(XSession& x, xcb_atom_t selection, xcb_atom_t target,
                                xcb_timestamp_t time, std::chrono::milliseconds timeout) {
  // The owner writes its answer into this property of our own window.
  const xcb_atom_t property = x.atom("_CLIPHOLDER_COPY");
  const xcb_atom_t incr = x.atom("INCR");
  // One deadline covers the whole conversion: with 500 ms, an incremental transfer must deliver
  // its last piece within that time, not each piece.
  const Clock::time_point deadline = Clock::now() + timeout;
  // Clears what an earlier conversion may have left, so that old data is not taken for this
  // answer.
  xcb_delete_property(x.connection(), x.window(), property);
  xcb_convert_selection(x.connection(), x.window(), selection, target, property, time);
  xcb_flush(x.connection());
  Event event = x.waitFor(
      [&](const xcb_generic_event_t& e) {
        if (kindOf(e) != XCB_SELECTION_NOTIFY) return false;
        const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
        return n.requestor == x.window() && n.selection == selection && n.target == target;
      },
      deadline);
  if (!event) return std::nullopt;
  // A notify without a property is the owner's refusal of this target.
  if (reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property ==
      XCB_ATOM_NONE) {
    return std::nullopt;
  }
  std::optional<Property> first = x.takeProperty(x.window(), property);
  xcb_flush(x.connection());
  if (!first) return Property{XCB_ATOM_NONE, 8, {}};  // said yes, wrote nothing
  if (first->type != incr) return first;

  // Incremental: each deletion asks for the next piece; an empty piece ends it.
  Property whole;
  for (;;) {
    Event piece = x.waitFor(
        [&](const xcb_generic_event_t& e) {
          return isPropertyEvent(e, x.window(), property, XCB_PROPERTY_NEW_VALUE);
        },
        deadline);
    if (!piece) return std::nullopt;
    std::optional<Property> part = x.takeProperty(x.window(), property);
    xcb_flush(x.connection());
    // Nothing to take for this event, so it waits on under the same deadline.
    if (!part) continue;
    if (part->bytes.empty()) return whole;
    whole.type = part->type;
    whole.format = part->format;
    whole.bytes.insert(whole.bytes.end(), part->bytes.begin(), part->bytes.end());
  }
}

std::optional<Snapshot> copySelection(XSession& x, xcb_window_t owner,
                                      std::chrono::milliseconds perRequest) {
  const xcb_atom_t clipboard = x.atom("CLIPBOARD");
  // Asks nothing of a window that does not own the clipboard at this point.
  if (x.selectionOwner(clipboard) != owner) return std::nullopt;
  // All requests carry this one server time.
  const xcb_timestamp_t time = x.serverTime();
  std::optional<Property> targets = convert(x, clipboard, x.atom("TARGETS"), time, perRequest);
  // A target list is an array of 32-bit atoms; any other format cannot be read as one.
  if (!targets || targets->format != 32) return std::nullopt;

  std::vector<xcb_atom_t> skipped;
  for (const char* name : kNotCopied) skipped.push_back(x.atom(name));
  Snapshot snapshot;
  snapshot.targets = *targets;
  // 12 bytes make three atoms; an incomplete one at the end is ignored.
  const std::size_t count = targets->bytes.size() / sizeof(xcb_atom_t);
  for (std::size_t i = 0; i < count; ++i) {
    xcb_atom_t target;
    std::memcpy(&target, targets->bytes.data() + i * sizeof target, sizeof target);
    if (target == XCB_ATOM_NONE || snapshot.find(target)) continue;
    bool copied = true;
    for (xcb_atom_t s : skipped) copied = copied && s != target;
    if (!copied) continue;
    // A failed conversion does not end the copy: the target stays listed with no data.
    snapshot.offers.push_back({target, convert(x, clipboard, target, time, perRequest)});
  }
  return snapshot;
}

}  // namespace holder
