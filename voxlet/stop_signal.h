// Ends voxlet on SIGTERM, after telling the voice that speaks to stop: the
// speech daemon would otherwise go on speaking a text it already holds.
#pragma once

#include "platform/speech.h"

namespace voxlet {

// Call first in main, before any thread starts: every later thread inherits
// the blocked SIGTERM, and one watcher thread takes it.
void stopOnTerminate();

// Names the voice that SIGTERM stops; null when none speaks. Returns only
// once a stop that already began has finished with the old voice.
void setSpeakingVoice(platform::Voice* voice);

}  // namespace voxlet
