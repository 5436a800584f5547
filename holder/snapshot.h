// A copy of everything a selection owner offered: each target's reply as it
// came (type, format, bytes), or a refusal, kept in the owner's order.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "holder/x_session.h"

namespace holder {

// A reply of type None stands for an owner that said yes but wrote nothing.
struct Offer {
  xcb_atom_t target = XCB_ATOM_NONE;
  std::optional<Property> reply;  // nullopt: the owner refused this target
};

struct Snapshot {
  Property targets;  // the owner's TARGETS reply, byte for byte
  std::vector<Offer> offers;

  const Offer* find(xcb_atom_t target) const {
    for (const Offer& offer : offers)
      if (offer.target == target) return &offer;
    return nullptr;
  }
};

}  // namespace holder
