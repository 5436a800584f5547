// Drives the real audio device for the end-to-end audio checks.
//   audio_probe open
//     exit 0 when the default device opens, 3 when there is none
//   audio_probe play FILE VOLUME PAN SECONDS [--inactive-after SECONDS]
//     plays FILE looping at VOLUME and PAN; optionally deactivates the window. With SECONDS
//     given as "-", says "playing" and plays until a line or the end comes on stdin
//   audio_probe lose FILE LONG-FILE
//     plays FILE looping, says "playing", and once a line comes on stdin (the sound server
//     having gone meanwhile) loads, plays and drops FILE, and now and then LONG-FILE, many
//     times more than the mixer has slots; exit 0 when every sound loaded and played
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/output/audio_output.h"
#include "platform/posix/stderr_log.h"
#include "platform/window.h"

namespace {

// Stands in for an active main window: only its activation matters here.
class StandInWindow final : public platform::WindowSystem {
 public:
  bool claimSingleInstance() override { return true; }
  std::string programFolder() override { return "."; }
  std::vector<std::string> listFiles(const platform::FileQuery&) override { return {}; }
  void setCaption(const std::string&) override {}
  void showMessage(const std::string&, const std::string&) override {}
  void processEvents() override {}
  void waitAndProcessEvents() override {}
  std::unique_ptr<platform::Timer> createTimer(std::function<void()>) override { return nullptr; }
  void watchActivation(std::function<void(bool)> onChange) override {
    onChange(active_);
    watchers_.push_back(std::move(onChange));
  }
  void endProgram() override {}

  void activate(bool active) {
    active_ = active;
    for (auto& w : watchers_) w(active);
  }

 private:
  std::vector<std::function<void(bool)>> watchers_;
  bool active_ = true;
};

void sleepSeconds(double s) {
  std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

int usage() {
  std::fprintf(stderr,
               "usage: audio_probe open\n"
               "       audio_probe play FILE VOLUME PAN SECONDS [--inactive-after SECONDS]\n"
               "       audio_probe lose FILE LONG-FILE\n");
  return 2;
}

// The sounds of a device whose server goes away while one plays: they stay safe to call,
// and dropped ones give their slots back, so the loads that follow never run out.
int outliveTheServer(std::unique_ptr<platform::AudioDevice> device, const std::string& file,
                     const std::string& longFile) {
  StandInWindow window;
  device->bindToWindow(window, 2);
  auto first = device->load(file);
  first->play(true);
  std::printf("playing\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  constexpr int kLoads = 200;  // more than three times the mixer's slots
  std::unique_ptr<platform::Sound> voice;
  int idle = 0;
  for (int i = 0; i < kLoads; ++i) {
    voice = device->load(i % 20 == 0 ? longFile : file);  // drops the one before
    voice->setVolume(-(i % 3000));
    voice->setPan(i % 2 ? 3000 : -3000);
    voice->play(true);
    if (voice->status() == 0) ++idle;
    first->setVolume(-(i % 1000));
  }
  const bool firstPlays = first->status() != 0;
  first->stop();
  device.reset();
  // Sounds outlive their device and stay safe to call.
  voice->stop();
  first->play(true);
  std::printf("%d loads, %d idle after play, the first %s\n", kLoads, idle,
              firstPlays ? "playing" : "silent");
  return idle == 0 && firstPlays ? 0 : 1;
}

}  // namespace

// Ignores what the sound server's client libraries keep until exit (sanitizer builds only).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libpulse.so\n";
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  const auto log = platform::posix::makeStderrLogger("tonefield");
  auto system = platform::output::makeAudioSystem(*log);
  const auto start = std::chrono::steady_clock::now();
  auto device = system->openDefaultDevice();
  const double openMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (args[0] == "open") {
    std::printf("%s in %.0f ms\n", device ? "opened" : "no device", openMs);
    return device ? 0 : 3;
  }
  if (args[0] == "lose" && args.size() == 3) {
    if (!device) return 3;
    return outliveTheServer(std::move(device), args[1], args[2]);
  }
  if (args[0] != "play" || (args.size() != 5 && args.size() != 7)) return usage();
  if (!device) return 3;
  StandInWindow window;
  device->bindToWindow(window, 2);
  auto sound = device->load(args[1]);
  sound->setVolume(std::atoi(args[2].c_str()));
  sound->setPan(std::atoi(args[3].c_str()));
  sound->play(true);
  const double seconds = std::atof(args[4].c_str());
  if (args[4] == "-") {
    std::printf("playing\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
  } else if (args.size() == 7) {
    const double inactiveAfter = std::atof(args[6].c_str());
    sleepSeconds(inactiveAfter);
    window.activate(false);
    sleepSeconds(seconds - inactiveAfter);
  } else {
    sleepSeconds(seconds);
  }
  const bool playing = sound->status() != 0;
  sound->stop();
  return playing ? 0 : 1;
}
