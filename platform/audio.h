// The audio seam: a device that loads WAV files, or frames made in memory,
// into sounds and mixes them.
// Every method is called on the window thread; the mixing runs on the audio
// thread of the implementation, which never waits for the window thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class WindowSystem;

// One loaded sound. Volume is attenuation in hundredths of a dB (0 full,
// -10000 and below silent); values up to +1200 lift the sound above its own
// level (loudness matching), higher ones count as +1200; pan is -10000 (left) .. 10000 (right), a
// positive pan attenuating the left channel by pan/100 dB and a negative one the right. A sound
// holds a share of its device's mixer: it may outlive the AudioDevice that loaded it, stays safe to
// call, and is heard no more; its data is freed when the sound is destroyed.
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
  // frames. A file that cannot be loaded gives a silent sound and one line in the
  // log; never null. The caller owns the sound.
  virtual std::unique_ptr<Sound> load(const std::string& path) = 0;
  // Like load, from interleaved float samples (full scale 1, 1 or 2 channels, at rate) instead of
  // a file; writes no file, name stands for the sound in the log.
  virtual std::unique_ptr<Sound> loadFrames(const std::string& name,
                                            const std::vector<float>& samples, int channels,
                                            int rate) = 0;
  // Makes the device follow the window's activation: sounds are heard only
  // while the window is active. level is the cooperative level asked for
  // (2: priority); the real device ignores it, the fake records it. Keeps no
  // reference to window beyond the activation watcher it registers there.
  virtual void bindToWindow(WindowSystem& window, int level) = 0;
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;
  // Opens the default output device, owned by the caller; null when there is
  // none, with the reason in the log.
  virtual std::unique_ptr<AudioDevice> openDefaultDevice() = 0;
};

}  // namespace platform
