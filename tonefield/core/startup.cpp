// The load event: start-up steps 1 to 7, then the first layout.
#include "tonefield/core/form1.h"
#include "tonefield/core/version.h"

namespace tonefield {

inline constexpr int kPriorityLevel = 2;

void Form1::load() {
  if (!seams.window.claimSingleInstance()) {
    seams.window.endProgram();
    return;
  }
  programFolder = seams.window.programFolder();
  File1.path = soundFolder.empty() ? programFolder : soundFolder;

  versionText = kVersionText;
  seams.window.setCaption("Tonefield (v" + versionText + ") - by Veltane");

  audioRoot = &seams.audio;
  soundDevice = audioRoot->openDefaultDevice();
  if (!soundDevice) {
    seams.window.showMessage(
        "Unable to start DirectSound. Check to see that your sound card is properly installed",
        "Tonefield - Veltane");
    seams.window.endProgram();
    return;
  }
  soundDevice->bindToWindow(seams.window, kPriorityLevel);

  extraDamp = 0;
  cursorX = 0;
  cursorY = 0;
  for (int s = 0; s < kHearingSlots; ++s) {
    hearCol[s] = -1;
    hearRow[s] = -1;
  }
  setboard(" ");
}

}  // namespace tonefield
