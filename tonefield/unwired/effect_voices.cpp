// The pool of one-shot effect voices, taken in turn.
#include "tonefield/core/form1.h"

namespace tonefield {

int Form1::nextEffectVoice() {
  ++lastEffectVoice;
  if (lastEffectVoice > kLastEffectVoice || lastEffectVoice < kFirstEffectVoice) {
    lastEffectVoice = kFirstEffectVoice;
  }
  return lastEffectVoice;
}

void Form1::makesound(const std::string& tempm, double tempv, double tempp) {
  const int v = nextEffectVoice();
  // Reloads only for another file, so a repeated effect is not read again.
  if (voiceFile[v] != tempm) setsound(v, tempm);
  setvol(v, tempv);
  setpan(v, tempp);
  if (voice[v]) voice[v]->play(false);
}

}  // namespace tonefield
