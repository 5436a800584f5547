// A voice of a Speech Dispatcher daemon that already runs for this user.
#pragma once

#include <memory>

#include "platform/speech.h"

namespace platform::speech {

// Connects without spawning a daemon; null when none accepts the connection.
std::unique_ptr<Voice> openDispatcherVoice();

}  // namespace platform::speech
