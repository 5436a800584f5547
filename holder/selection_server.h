// Serves a snapshot as the owner of CLIPBOARD until another client takes it.
#pragma once

#include <map>
#include <utility>

#include "holder/snapshot.h"
#include "holder/x_session.h"

namespace holder {

class SelectionServer {
 public:
  SelectionServer(XSession& x, Snapshot snapshot);

  // Takes CLIPBOARD at a fresh server time, but only while expectedOwner
  // still holds it (checked under a server grab, so nobody slips between).
  bool take(xcb_window_t expectedOwner);
  // Answers requests until the selection is lost or the connection breaks.
  void serve();

 private:
  struct Transfer {
    const Property* data = nullptr;
    std::size_t sentBytes = 0;
    bool finished = false;  // the closing empty piece has been written
    Clock::time_point deadline;
  };
  using TransferKey = std::pair<xcb_window_t, xcb_atom_t>;  // requestor, property

  void answer(const xcb_selection_request_event_t& request);
  // Writes target's data to property of requestor; false when not offered.
  bool put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
  bool putMultiple(xcb_window_t requestor, xcb_atom_t property);
  void write(xcb_window_t requestor, xcb_atom_t property, const Property& data, std::size_t offset,
             std::size_t length);
  void continueTransfer(const xcb_property_notify_event_t& event);
  void dropStaleTransfers();
  void watch(xcb_window_t requestor, bool on);

  XSession& x_;
  Snapshot snapshot_;
  Property timestamp_;
  xcb_atom_t clipboard_, targets_, timestampAtom_, multiple_, incr_;
  xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
  std::size_t pieceBytes_;
  std::map<TransferKey, Transfer> transfers_;
};

}  // namespace holder
