// An audio device whose output thread renders the shared sound bank's mixer:
// loads, hands out sounds and follows the window's activation through the
// bank, which learns from the output when it has stopped for good. The native
// server outputs derive from it and add only their stream.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/sdl/sound_bank.h"

namespace platform::output {

class BankedDevice : public AudioDevice {
 public:
  BankedDevice(const BankedDevice&) = delete;
  BankedDevice& operator=(const BankedDevice&) = delete;

  std::unique_ptr<Sound> load(const std::string& path) final { return bank_->load(path); }
  std::unique_ptr<Sound> loadFrames(const std::string& name, const std::vector<float>& samples,
                                    int channels, int rate) final {
    return bank_->loadFrames(name, samples, channels, rate);
  }
  void bindToWindow(WindowSystem& window, int /*level*/) final { bank_->followActivation(window); }

 protected:
  // log takes the load failures and must outlive the device and its sounds.
  BankedDevice(int rate, Logger& log) : bank_(std::make_shared<sdl::SoundBank>(rate, log)) {}
  ~BankedDevice() override = default;

  // Once the stream runs: from now on the output thread renders, and the bank frees a dropped
  // sound's data only once stopped reports that no render runs or will run.
  void startRendering(std::function<bool()> stopped) {
    bank_->setStoppedCheck(std::move(stopped));
    bank_->setRunning(true);
  }
  // First in the derived destructor, before it stops the stream: the check reaches into it.
  void forgetStoppedCheck() { bank_->setStoppedCheck(nullptr); }
  // Last in the derived destructor, once no render runs: dropped data is freed at once.
  // outputStatistics, when not empty, goes out with the bank's figures.
  void stopRendering(const std::string& outputStatistics = {}) {
    bank_->setRunning(false);
    if (std::getenv("TONEFIELD_AUDIO_STATISTICS")) bank_->reportStatistics(outputStatistics);
  }

  // Output thread: the mix.
  sdl::Mixer& mixer() { return bank_->mixer(); }

 private:
  std::shared_ptr<sdl::SoundBank> bank_;
};

}  // namespace platform::output
