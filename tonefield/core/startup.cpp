// The load event: start-up steps 1 to 7, then the first layout.
#include "tonefield/core/form1.h"
#include "tonefield/core/version.h"

namespace tonefield {
namespace {

// The device's cooperative level for the window; the audio seam may ignore it.
constexpr int kPriorityLevel = 2;

}  // namespace

void Form1::load() {
  if (!seams.window.claimSingleInstance()) {
    seams.window.endProgram();
    return;
  }
  programFolder = seams.window.programFolder();
  File1.path = soundFolder.empty() ? programFolder : soundFolder;

  versionText = kVersionText;
  seams.window.setCaption(kCaption);  // "Tonefield (v" + versionText + ") - by Veltane"

  audioRoot = &seams.audio;
  soundDevice = audioRoot->openDefaultDevice();
  if (!soundDevice) {
    seams.window.showMessage(kNoDeviceMessage, kNoDeviceTitle);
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
