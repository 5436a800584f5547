// Starting programs directly (no shell), detached, with arguments passed byte
// for byte; a background reaper collects every child, so none stays a zombie.
#pragma once

#include <memory>

#include "platform/process.h"

namespace platform::posix {

std::unique_ptr<ProcessStarter> makeProcessStarter();

}  // namespace platform::posix
