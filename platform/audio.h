// The audio seam: a device that loads WAV files into sounds and mixes them.
// Every method is called on the window thread; the mixing runs on the audio
// thread of the implementation, which never waits for the window thread.
#pragma once

#include <memory>
#include <string>

namespace platform {

class WindowSystem;

// One loaded sound. Volume is attenuation in hundredths of a dB (0 full,
// -10000 and below silent); pan is -10000 (left) .. 10000 (right), a positive
// pan attenuating the left channel by pan/100 dB and a negative one the right.
class Sound {
 public:
  virtual ~Sound() = default;
  // Starts from the beginning; loop repeats the whole sound without a gap.
  virtual void play(bool loop) = 0;
  // Falls silent within one audio buffer.
  virtual void stop() = 0;
  // 0 while not playing (never started, stopped, or a once-play that ended).
  virtual int status() const = 0;
  virtual void setVolume(int attenuationCentibels) = 0;
  virtual void setPan(int pan) = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Decodes a short file whole before returning; a long one returns after
  // reading its header and is decoded ahead while it plays, with the same
  // frames. A file that cannot be loaded gives a silent sound (and one line on
  // stderr); never null.
  virtual std::unique_ptr<Sound> load(const std::string& path) = 0;
  // Makes the device follow the window's activation: sounds are heard only
  // while the window is active.
  virtual void bindToWindow(WindowSystem& window, int level) = 0;
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;
  // Opens the default output device; null when there is none.
  virtual std::unique_ptr<AudioDevice> openDefaultDevice() = 0;
};

}  // namespace platform
