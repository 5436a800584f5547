// Copies the CLIPBOARD selection from its owner, target by target, as a
// clipboard manager saves it.
#pragma once

#include <optional>

#include "holder/snapshot.h"
#include "holder/x_session.h"

namespace holder {

// Asks owner for TARGETS and then for every target it lists, except those
// this program answers itself or that change the owner's data. Each request
// waits at most perRequest. nullopt when owner no longer owns the clipboard
// or does not answer TARGETS.
std::optional<Snapshot> copySelection(XSession& x, xcb_window_t owner,
                                      std::chrono::milliseconds perRequest);

// Asks the owner of selection for target into property of the own window,
// reading an incremental transfer to its end; nullopt when refused or late.
std::optional<Property> convert(XSession& x, xcb_atom_t selection, xcb_atom_t target,
                                xcb_timestamp_t time, std::chrono::milliseconds timeout);

}  // namespace holder
