// The pool of one-shot effect voices, taken in turn.
#include "tonefield/core/form1.h"

namespace tonefield {

void Form1::makesound(const std::string& tempm, double tempv, double tempp) {
  ++lastEffectVoice;
  if (lastEffectVoice > kLastEffectVoice || lastEffectVoice < kFirstEffectVoice) {
    lastEffectVoice = kFirstEffectVoice;
  }
  const int v = lastEffectVoice;
  // Reloads only for another file, so a repeated effect is not read again.
  if (voiceFile[v] != tempm) setsound(v, tempm);
  setvol(v, tempv);
  setpan(v, tempp);
  if (voice[v]) voice[v]->play(false);
}

}  // namespace tonefield
