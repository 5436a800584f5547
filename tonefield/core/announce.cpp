#include "platform/log_text.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/voxlet_command.h"

namespace tonefield {

void Form1::announce(const std::string& text) {
  // voxlet lies next to the executable; its one argument carries the text
  // whole, so blanks, commas and quotes in a file name reach it unchanged.
  const VoxletCommand command = voxletCommand(programFolder, text);
  if (!seams.process.startDetached(command.program, command.args)) {
    seams.log.log("cannot start " + platform::logText(command.program) +
                  "; not spoken: " + platform::logText(text));
  }
}

}  // namespace tonefield
