// The speech service used by voxlet: one voice that speaks one text.
#pragma once

#include <memory>
#include <string>

namespace platform {

class Voice {
 public:
  virtual ~Voice() = default;
  // Rate on a -10..10 scale where every 10 steps triple the speed; the engine
  // clamps values outside its range. False when the service refuses it.
  virtual bool setRate(int rate) = 0;
  // Volume 0 (silent) .. 100 (normal). False when the service refuses it.
  virtual bool setVolume(int volume) = 0;
  // Speaks text and returns once it has been spoken or interrupted; false on
  // an engine error or when the speech does not end in time.
  virtual bool speak(const std::string& text) = 0;
  // Silences the text being spoken, also a text a speech daemon holds for
  // this voice; callable from any thread while speak runs, which then returns.
  virtual void stop() = 0;
};

class SpeechService {
 public:
  virtual ~SpeechService() = default;
  // Creates the voice; null when no speech engine can be had.
  virtual std::unique_ptr<Voice> createVoice() = 0;
};

}  // namespace platform
