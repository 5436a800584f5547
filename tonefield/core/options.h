// What the command line asks of the program beyond a plain start. Every field
// left at its default gives the program's standard behaviour.
#pragma once

namespace tonefield {

struct Options {
  bool recursive = false;         // list the files of subfolders too
  bool allFormats = false;        // list every readable sound format, not only WAV
  bool strict = false;            // turn every key beyond the standard table off
  bool steadyPointer = false;     // pointer moves add exactly the hand's movement
  bool arrangeBySound = false;    // start with similar sounds placed together
  bool matchLoudness = false;     // start with previews brought to one loudness
  bool edgeCue = false;           // a bump plays where the position meets the margin
  bool speakSteps = false;        // say the file's name after each step, jump or snap
  bool speechInterrupts = false;  // a newer announcement stops one still speaking
};

}  // namespace tonefield
