// The device side of the audio seam without the device: loads files into
// mixer slots, hands out sounds, and frees a dropped sound's data only once
// the audio thread can no longer be reading it. Window thread only, except
// the mixer's render.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/sdl/mixer.h"

namespace platform::sdl {

class SoundBank : public std::enable_shared_from_this<SoundBank> {
 public:
  // log takes the load failures and must outlive the bank.
  SoundBank(int deviceRate, Logger& log);
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  // Loads path into a new idle sound (a long one streamed); a file that
  // cannot be loaded gives a silent sound, and one line in the log the first
  // time it fails.
  std::unique_ptr<Sound> load(const std::string& path);
  // Loads samples made in memory (AudioDevice::loadFrames) into a new idle
  // sound; bad samples give a silent sound and one line in the log.
  std::unique_ptr<Sound> loadFrames(const std::string& name, const std::vector<float>& samples,
                                    int channels, int rate);
  // Lets the output be heard only while the window is active; the output
  // stays muted until the window reports itself active.
  void followActivation(WindowSystem& window);
  // Tells whether render runs on another thread; while it does not, dropped data is freed at once.
  void setRunning(bool running);
  // Frees the data of every sound dropped so far. Call only when no render
  // that began before now can still be running (the device lock was held since).
  void freeDropped();
  // Lets the bank ask the output whether it has stopped for good (its server went away);
  // check returns true only once no render runs or will run, and from then on dropped data is
  // freed at once. Window thread; an empty check (the default) never reports a stop.
  void setStoppedCheck(std::function<bool()> check) { stoppedCheck_ = std::move(check); }

  // Sets the rate sounds are decoded at; called before the first load.
  void setDeviceRate(int rate) { deviceRate_ = rate; }
  int deviceRate() const { return deviceRate_; }
  Mixer& mixer() { return mixer_; }

  // Writes the mixer's underrun count to stderr, for soak tests and figures, after the
  // output's own line when it gives one.
  void reportStatistics(const std::string& outputLine = {}) const;

  // Used by the sounds: a dropped slot and its data go to the retire list.
  void retire(int slot, std::unique_ptr<Pcm> pcm, std::unique_ptr<SoundStream> stream);

 private:
  struct Retired {
    int slot;
    std::unique_ptr<Pcm> pcm;
    std::unique_ptr<SoundStream> stream;  // its decoder asked to stop
    std::uint64_t callbacksBefore;  // freed once the mixer has finished more callbacks than this
  };

  // Frees what the audio thread can no longer see and no decoder still uses.
  void collect();
  // Returns a free slot, or -1 when every slot is taken.
  int takeSlot();
  // As takeSlot, after waiting up to about 200 ms for dropped slots to come free.
  int takeSlotWaiting();

  int deviceRate_;
  Logger& log_;
  Mixer mixer_;
  std::vector<int> freeSlots_;
  std::vector<Retired> retired_;
  // The files whose failure is already in the log; a file loaded at every
  // approach is named once.
  std::unordered_set<std::string> reported_;
  bool running_ = false;
  std::function<bool()> stoppedCheck_;
};

}  // namespace platform::sdl
