#include "platform/log_text.h"
#include "tonefield/core/form1.h"

namespace tonefield {

void Form1::announce(const std::string& text) {
  // voxlet lies next to the executable; its one argument carries the text
  // whole, so blanks, commas and quotes in a file name reach it unchanged.
  const std::string program = programFolder + "/voxlet";
  if (!seams.process.startDetached(program, {"100,2," + text})) {
    seams.log.log("cannot start " + platform::logText(program) +
                  "; not spoken: " + platform::logText(text));
  }
}

}  // namespace tonefield
