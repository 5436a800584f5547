// The voice table's operations: load, volume, pan.
#include <algorithm>

#include "tonefield/arrangement/sound_arrangement.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {

void Form1::setsound(int z, const std::string& tempm) {
  if (tempm.empty()) return;
  // Assigning releases the old sound, which silences it at once.
  voice[z] = soundDevice->load(tempm);
  voiceFile[z] = tempm;
  voice[z]->stop();
}

void Form1::stopAllVoices() {
  for (auto& v : voice) {
    if (v) v->stop();
  }
}

void Form1::setvol(int z, double w) {
  if (!voice[z]) return;
  // Loudness matching may lift a hearing voice above the file's own level.
  const bool boost = z < kHearingSlots && arrangement && arrangement->matched;
  const double top = boost ? kMaxBoostCentibels : 0.0;
  voice[z]->setVolume(static_cast<int>(roundHalfEven(std::clamp(w, -10000.0, top))));
}

void Form1::setpan(int z, double w) {
  if (!voice[z]) return;
  voice[z]->setPan(static_cast<int>(roundHalfEven(std::clamp(w, -10000.0, 10000.0))));
}

}  // namespace tonefield
