#include "platform/log_text.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/voxlet_command.h"

namespace tonefield {

bool Form1::speechInterruptsOn() const {
  return options.speechInterrupts && !options.strict;
}

void Form1::stopSpeaking() {
  // stop does nothing for a process that has ended, or for token 0.
  seams.process.stop(lastSpeech);
  seams.process.stop(keysSpeech);
  seams.process.stop(arrivalSpeech);
  lastSpeech = 0;
  keysSpeech = 0;
  arrivalSpeech = 0;
}

void Form1::announce(const std::string& text) {
  // voxlet lies next to the executable; its one argument carries the text
  // whole, so blanks, commas and quotes in a file name reach it unchanged.
  const VoxletCommand command = voxletCommand(programFolder, text);
  bool started = false;
  if (speechInterruptsOn()) {
    // As a screen reader does: what is said now replaces what is still being
    // said. Ending voxlet ends its text, on either speech engine.
    stopSpeaking();
    lastSpeech = seams.process.startStoppable(command.program, command.args);
    started = lastSpeech != 0;
  } else {
    started = seams.process.startDetached(command.program, command.args);
  }
  if (!started) {
    seams.log.log("cannot start " + platform::logText(command.program) +
                  "; not spoken: " + platform::logText(text));
  }
}

}  // namespace tonefield
