// Spawn attributes for a child that outlives this program and its terminal.
#pragma once

#include <spawn.h>

namespace platform::posix {

// Initialises attr for a child in a session of its own with default signals
// and an empty signal mask; false when attr cannot be initialised. The caller
// destroys attr.
bool initDetachedSpawnAttributes(posix_spawnattr_t& attr);

}  // namespace platform::posix
