#include "platform/sdl/sound_bank.h"

#include <chrono>
#include <thread>

#include "platform/log_text.h"
#include "platform/sdl/frames_pcm.h"
#include "platform/sdl/gain.h"
#include "platform/sdl/wav_loader.h"
#include "platform/window.h"

namespace platform::sdl {

namespace {

// A sound held in one mixer slot: decoded whole, or streamed.
class SlotSound final : public Sound {
 public:
  SlotSound(std::shared_ptr<SoundBank> bank, int slot, std::unique_ptr<Pcm> pcm,
            std::unique_ptr<SoundStream> stream)
      : bank_(std::move(bank)), slot_(slot), pcm_(std::move(pcm)), stream_(std::move(stream)) {
    bank_->mixer().setGain(slot_, channelGains(volume_, pan_));
    if (stream_)
      bank_->mixer().assign(slot_, stream_.get());
    else
      bank_->mixer().assign(slot_, pcm_.get());
  }
  ~SlotSound() override {
    if (stream_) stream_->requestStop();
    bank_->retire(slot_, std::move(pcm_), std::move(stream_));
  }
  void play(bool loop) override {
    // The decoder already stands at the start for the first play; later ones take it back.
    if (stream_ && played_) stream_->rewind();
    played_ = true;
    bank_->mixer().play(slot_, loop);
  }
  void stop() override { bank_->mixer().stop(slot_); }
  int status() const override { return bank_->mixer().playing(slot_) ? 1 : 0; }
  void setVolume(int attenuationCentibels) override {
    volume_ = attenuationCentibels;
    bank_->mixer().setGain(slot_, channelGains(volume_, pan_));
  }
  void setPan(int pan) override {
    pan_ = pan;
    bank_->mixer().setGain(slot_, channelGains(volume_, pan_));
  }

 private:
  std::shared_ptr<SoundBank> bank_;
  int slot_;
  std::unique_ptr<Pcm> pcm_;
  std::unique_ptr<SoundStream> stream_;
  bool played_ = false;
  int volume_ = 0;
  int pan_ = 0;
};

// The sound of a file that could not be loaded: silent, but it plays and stops like any other.
class SilentSound final : public Sound {
 public:
  // A once-play of nothing ends at once; a loop of nothing plays until stopped.
  void play(bool loop) override { playing_ = loop; }
  void stop() override { playing_ = false; }
  int status() const override { return playing_ ? 1 : 0; }
  void setVolume(int) override {}
  void setPan(int) override {}

 private:
  bool playing_ = false;
};

void reportLoadFailure(Logger& log, const std::string& path, const std::string& why) {
  log.log("cannot load " + logText(path) + ": " + logText(why));
}

}  // namespace

SoundBank::SoundBank(int deviceRate, Logger& log) : deviceRate_(deviceRate), log_(log) {
  for (int s = Mixer::kSlots - 1; s >= 0; --s) freeSlots_.push_back(s);
  retired_.reserve(Mixer::kSlots);
}

std::unique_ptr<Sound> SoundBank::load(const std::string& path) {
  collect();
  LoadResult loaded = loadSound(path, deviceRate_);
  if (!loaded.ok()) {
    if (reported_.insert(path).second) reportLoadFailure(log_, path, loaded.error);
    return std::make_unique<SilentSound>();
  }
  const int slot = takeSlotWaiting();
  if (slot < 0) {
    reportLoadFailure(log_, path, "too many sounds loaded at once");
    return std::make_unique<SilentSound>();
  }
  std::unique_ptr<Pcm> pcm;
  if (!loaded.stream) pcm = std::make_unique<Pcm>(std::move(loaded.pcm));
  return std::make_unique<SlotSound>(shared_from_this(), slot, std::move(pcm),
                                     std::move(loaded.stream));
}

std::unique_ptr<Sound> SoundBank::loadFrames(const std::string& name,
                                             const std::vector<float>& samples, int channels,
                                             int rate) {
  collect();
  auto pcm = std::make_unique<Pcm>();
  std::string error;
  if (!framesToPcm(samples, channels, rate, deviceRate_, *pcm, &error)) {
    reportLoadFailure(log_, name, error);
    return std::make_unique<SilentSound>();
  }
  const int slot = takeSlotWaiting();
  if (slot < 0) {
    reportLoadFailure(log_, name, "too many sounds loaded at once");
    return std::make_unique<SilentSound>();
  }
  return std::make_unique<SlotSound>(shared_from_this(), slot, std::move(pcm), nullptr);
}

void SoundBank::followActivation(WindowSystem& window) {
  std::weak_ptr<SoundBank> weak = weak_from_this();
  window.watchActivation([weak](bool active) {
    if (auto bank = weak.lock()) bank->mixer_.setAudible(active);
  });
}

void SoundBank::setRunning(bool running) {
  running_ = running;
  collect();
}

void SoundBank::freeDropped() {
  // A stream's decoder ends within one piece of decoding.
  for (Retired& r : retired_) freeSlots_.push_back(r.slot);
  retired_.clear();
}

void SoundBank::retire(int slot, std::unique_ptr<Pcm> pcm, std::unique_ptr<SoundStream> stream) {
  mixer_.release(slot);
  // Orders the release's stores before the load of the callback count: a store and a later
  // load of another atomic may otherwise swap. With the fence at the start of every render,
  // a count n loaded here means each render after the (n+1)th begins after this fence and
  // sees the slot released, and the data is freed only once the (n+1)th has ended.
  seqCstFence();
  retired_.push_back(Retired{slot, std::move(pcm), std::move(stream), mixer_.callbacksDone()});
  collect();
}

void SoundBank::collect() {
  // An output that stopped for good renders no more: nothing waits for its callbacks.
  if (running_ && stoppedCheck_ && stoppedCheck_()) running_ = false;
  const std::uint64_t done = mixer_.callbacksDone();
  std::erase_if(retired_, [&](Retired& r) {
    if (running_ && done <= r.callbacksBefore) return false;
    // Joins a decoder only once it has ended, so the window thread never waits for one.
    if (r.stream && !r.stream->stopped()) return false;
    freeSlots_.push_back(r.slot);
    return true;
  });
}

void SoundBank::reportStatistics(const std::string& outputLine) const {
  if (!outputLine.empty()) log_.log(outputLine);
  log_.log("audio underruns: " + std::to_string(mixer_.underruns()));
}

int SoundBank::takeSlot() {
  if (freeSlots_.empty()) return -1;
  const int slot = freeSlots_.back();
  freeSlots_.pop_back();
  return slot;
}

int SoundBank::takeSlotWaiting() {
  int slot = takeSlot();
  // Waits a few buffers for the audio thread to let go of dropped slots.
  for (int tries = 0; slot < 0 && running_ && tries < 200; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    collect();
    slot = takeSlot();
  }
  return slot;
}

}  // namespace platform::sdl
