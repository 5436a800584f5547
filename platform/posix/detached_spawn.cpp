/*
 * Builds spawn attributes that cut a child loose from the caller's session and signal state.
 */
#include "platform/posix/detached_spawn.h"

#include <signal.h>

namespace platform::posix {

bool initDetachedSpawnAttributes(posix_spawnattr_t& attr) {
  if (posix_spawnattr_init(&attr) != 0) return false;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Without these flags posix_spawn ignores the mask and default set stored above.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  return true;
}

}  // namespace platform::posix
