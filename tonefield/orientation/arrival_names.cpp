// Names on arrival: after each step, jump, snap or search move the name of
// the file the position lands on is said, and a newer name cuts off an older
// one still speaking, so a quick walk is never spoken behind the hand.
#include "platform/log_text.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/voxlet_command.h"

namespace tonefield {

bool Form1::namesOnArrival() const {
  return options.speakSteps && !options.strict;
}

void Form1::toggleNamesOnArrival() {
  options.speakSteps = !options.speakSteps;
  if (!options.speakSteps && seams.process.running(arrivalSpeech)) {
    seams.process.stop(arrivalSpeech);
  }
  arrivalSpeech = 0;
  announce(options.speakSteps ? "Names on" : "Names off");
}

void Form1::sayArrival() {
  if (!namesOnArrival()) return;
  const CellRef cell = nearestfile();
  if (!cell.found()) return;
  speakArrival(nameToSay(cellPath(cell.col, cell.row)));
}

void Form1::speakArrival(const std::string& text) {
  if (speechInterruptsOn()) stopSpeaking();
  if (seams.process.running(arrivalSpeech)) seams.process.stop(arrivalSpeech);
  const VoxletCommand command = voxletCommand(programFolder, text);
  arrivalSpeech = seams.process.startStoppable(command.program, command.args);
  if (arrivalSpeech == 0) {
    seams.log.log("cannot start " + platform::logText(command.program) +
                  "; not spoken: " + platform::logText(text));
  }
}

}  // namespace tonefield
