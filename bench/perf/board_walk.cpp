// Walks a board of files with the arrow keys, with Tonefield's logic on the
// real SDL audio system and fakes for the rest, on a 50 ms tick; prints each
// load's time, the raw read time of the same bytes and the tick intervals.
//   board_walk FOLDER [STEPS]
// Output, one record a line: "read MS", "load MS", "tick MS" (interval
// between tick starts), "busy MS" (one tick's own run time, key press included).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/input_codes.h"
#include "platform/posix/stderr_log.h"
#include "platform/sdl/sdl_audio.h"
#include "tonefield/core/form1.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times every load of the real device it wraps.
class TimedDevice final : public platform::AudioDevice {
 public:
  explicit TimedDevice(std::unique_ptr<platform::AudioDevice> real) : real_(std::move(real)) {}
  std::unique_ptr<platform::Sound> load(const std::string& path) override {
    const auto start = Clock::now();
    auto sound = real_->load(path);
    std::printf("load %.3f\n", msSince(start));
    return sound;
  }
  std::unique_ptr<platform::Sound> loadFrames(const std::string& name,
                                              const std::vector<float>& samples, int channels,
                                              int rate) override {
    return real_->loadFrames(name, samples, channels, rate);
  }
  void bindToWindow(platform::WindowSystem& window, int level) override {
    real_->bindToWindow(window, level);
  }

 private:
  std::unique_ptr<platform::AudioDevice> real_;
};

class TimedAudioSystem final : public platform::AudioSystem {
 public:
  std::unique_ptr<platform::AudioDevice> openDefaultDevice() override {
    auto device = real_->openDefaultDevice();
    if (!device) return nullptr;
    return std::make_unique<TimedDevice>(std::move(device));
  }

 private:
  std::unique_ptr<platform::Logger> log_ = platform::posix::makeStderrLogger("tonefield");
  std::unique_ptr<platform::AudioSystem> real_ = platform::sdl::makeSdlAudioSystem(*log_);
};

// Reads a file's bytes into memory: what a load cannot beat.
double readMs(const std::string& path) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  std::vector<char> bytes(std::filesystem::file_size(path));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return msSince(start);
}

// A snake over a board of cols x rows: along a row, one row on, back along
// the next; turns back at the last row.
std::vector<int> snakeKeys(int cols, int rows, int steps) {
  using namespace platform::input;
  std::vector<int> keys;
  int col = 0, row = 0, across = 1, along = 1;
  while (static_cast<int>(keys.size()) < steps) {
    if (col + across >= 0 && col + across < cols) {
      keys.push_back(across > 0 ? kKeyRight : kKeyLeft);
      col += across;
      continue;
    }
    if (row + along < 0 || row + along >= rows) along = -along;
    keys.push_back(along > 0 ? kKeyDown : kKeyUp);
    row += along;
    across = -across;
  }
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: board_walk FOLDER [STEPS]\n");
    return 2;
  }
  const std::string folder = std::filesystem::absolute(argv[1]).string();
  const int steps = argc > 2 ? std::atoi(argv[2]) : 30;

  platform::fake::FakePlatform fakes;
  TimedAudioSystem audio;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  fakes.window.files[folder] = names;
  for (const auto& name : names)
    if (name.ends_with(".wav")) std::printf("read %.3f\n", readMs(folder + "/" + name));

  const platform::Seams seams{fakes.window,  audio,         fakes.pointer, fakes.clipboard,
                              fakes.process, fakes.monitor, fakes.logger};
  tonefield::Form1 form(seams, folder);
  form.load();
  if (!form.soundDevice) return 1;
  fakes.window.activate(true);

  // Ticks every 50 ms like the window's timer: a tick that falls due while
  // the previous one runs fires as soon as it ends, once.
  constexpr auto kPeriod = std::chrono::milliseconds(tonefield::kTimer1IntervalMs);
  constexpr int kTicksPerStep = 4;
  const std::vector<int> keys = snakeKeys(form.lastCol, form.lastRow, steps);
  auto due = Clock::now() + kPeriod;
  Clock::time_point lastStart{};
  for (int tick = 0; tick < steps * kTicksPerStep; ++tick) {
    std::this_thread::sleep_until(due);
    const auto start = Clock::now();
    if (lastStart != Clock::time_point{})
      std::printf("tick %.3f\n",
                  std::chrono::duration<double, std::milli>(start - lastStart).count());
    lastStart = start;
    if (tick % kTicksPerStep == 0)
      form.keyDown(keys[static_cast<std::size_t>(tick / kTicksPerStep)], 0);
    form.timer1Tick();
    std::printf("busy %.3f\n", msSince(start));
    due += kPeriod;
    if (due < start) due = start + kPeriod;
  }
  std::fflush(stdout);
  return 0;
}
