// Recording fakes of every seam. All of them append to one shared log, so a
// test can check the order of calls across seams ("stop 0" before
// "start voxlet ..."). Each fake can be told to fail.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/seams.h"

namespace platform::fake {

using Log = std::vector<std::string>;

class FakeTimer final : public Timer {
 public:
  FakeTimer(Log& log, std::string name, std::function<void()> onTick)
      : log_(log), name_(std::move(name)), onTick_(std::move(onTick)) {}
  void setInterval(int intervalMs) override;
  int interval() const override { return intervalMs_; }
  void setEnabled(bool enabled) override;
  bool enabled() const override { return enabled_; }
  // Fires the tick if the timer is enabled with a positive interval.
  void fire();

 private:
  Log& log_;
  std::string name_;
  std::function<void()> onTick_;
  int intervalMs_ = 0;
  bool enabled_ = false;
};

class FakeWindowSystem final : public WindowSystem {
 public:
  explicit FakeWindowSystem(Log& log) : log_(log) {}
  bool claimSingleInstance() override;
  std::string programFolder() override { return folder; }
  std::vector<std::string> listFiles(const FileQuery& query) override;
  void setCaption(const std::string& c) override;
  void showMessage(const std::string& text, const std::string& title) override;
  void processEvents() override;
  void waitAndProcessEvents() override;
  std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
  void watchActivation(std::function<void(bool)> onChange) override;
  void endProgram() override;

  // Simulates the window gaining or losing activation; it starts inactive.
  void activate(bool active);
  bool active() const { return active_; }
  // The timer created n-th (0: Timer1, 1: holder for a Form1).
  FakeTimer& timer(std::size_t n) { return *timers_.at(n); }

  std::string folder = "/w";
  bool anotherCopyRunning = false;
  // folder -> names, any order; "sub/name" for a file of a subfolder
  std::map<std::string, std::vector<std::string>> files;
  std::string caption;
  std::vector<std::pair<std::string, std::string>> messages;  // text, title
  bool ended = false;
  // Runs inside processEvents, standing for the events that are pending.
  std::function<void()> pendingEvents;
  // Runs inside waitAndProcessEvents when no event is pending, standing for
  // the time that passes until the next event (a test fires timers there).
  std::function<void()> onWait;

 private:
  Log& log_;
  std::vector<FakeTimer*> timers_;
  std::vector<std::function<void(bool)>> activationWatchers_;
  bool active_ = false;
};

class FakeSound final : public Sound {
 public:
  FakeSound(Log& log, int id, std::string path) : log_(log), id_(id), path_(std::move(path)) {}
  ~FakeSound() override;
  void play(bool loop) override;
  void stop() override;
  int status() const override { return playing_ ? 1 : 0; }
  void setVolume(int v) override;
  void setPan(int p) override;

  const std::string& path() const { return path_; }
  int volume() const { return volume_; }
  int pan() const { return pan_; }
  int id() const { return id_; }
  bool looping() const { return looping_; }
  // Simulates a once-played sound reaching its end.
  void finish() { playing_ = false; }

 private:
  Log& log_;
  int id_;
  std::string path_;
  bool playing_ = false;
  bool looping_ = false;
  int volume_ = 0;
  int pan_ = 0;
};

class FakeAudioDevice final : public AudioDevice {
 public:
  explicit FakeAudioDevice(Log& log) : log_(log) {}
  std::unique_ptr<Sound> load(const std::string& path) override;
  // Logs "load frames NAME FRAMES CHANNELS RATE"; the sound's path is name.
  std::unique_ptr<Sound> loadFrames(const std::string& name, const std::vector<float>& samples,
                                    int channels, int rate) override;
  void bindToWindow(WindowSystem& window, int level) override;
  // Every sound loaded so far and still alive, by load number.
  std::map<int, FakeSound*> live;
  int loads = 0;
  // The samples of every loadFrames so far, by name (the last load of each name).
  std::map<std::string, std::vector<float>> frames;
  // The window and level of the last bindToWindow; null and -1 before it.
  WindowSystem* boundWindow = nullptr;
  int boundLevel = -1;

 private:
  Log& log_;
};

class FakeAudioSystem final : public AudioSystem {
 public:
  explicit FakeAudioSystem(Log& log) : log_(log) {}
  std::unique_ptr<AudioDevice> openDefaultDevice() override;
  bool noDevice = false;
  FakeAudioDevice* device = nullptr;  // the last device opened

 private:
  Log& log_;
};

class FakePointer final : public Pointer {
 public:
  explicit FakePointer(Log& log) : log_(log) {}
  void setCursorPos(std::int32_t x, std::int32_t y) override;
  Point clientToScreen(WindowHandle window, Point client) override;
  Rect mainWindowOuterRect() override { return outer; }
  double unitsPerPixelX() override { return unitsPerPixel; }
  double unitsPerPixelY() override { return unitsPerPixel; }
  void mouseEvent(std::uint32_t flags) override;
  Point positionBeforeLastWarp() override { return beforeWarp; }
  Point mainWindowClientOrigin() override { return clientOrigin; }

  Rect outer{0, 0, 1024, 768};
  double unitsPerPixel = 1;
  Point clientOrigin{0, 0};  // screen position of every window's client area
  // Where the pointer is; warps set it, and a test moves it as a hand would.
  std::optional<Point> position;
  Point beforeWarp;
  std::vector<std::uint32_t> mouseEvents;

 private:
  Log& log_;
};

class FakeClipboard final : public Clipboard {
 public:
  explicit FakeClipboard(Log& log) : log_(log) {}
  void clear() override;
  bool putFileDrop(const std::vector<std::uint8_t>& block) override;
  bool hasFormat(int format) override;
  std::string text() override { return textContent.value_or(""); }
  std::optional<std::vector<std::string>> files() override;

  bool busy = false;  // the clipboard cannot be opened
  std::optional<std::vector<std::uint8_t>> drop;
  std::optional<std::string> textContent;
  std::vector<int> otherFormats;  // further formats reported present

 private:
  Log& log_;
};

class FakeProcessStarter final : public ProcessStarter {
 public:
  explicit FakeProcessStarter(Log& log) : log_(log) {}
  bool startDetached(const std::string& program, const std::vector<std::string>& args) override;
  // Started like startDetached; each runs until a test ends it or stop() does.
  ProcessToken startStoppable(const std::string& program,
                              const std::vector<std::string>& args) override;
  bool running(ProcessToken token) override { return runningTokens.count(token) != 0; }
  void stop(ProcessToken token) override;
  bool fail = false;
  std::set<ProcessToken> runningTokens;
  std::vector<std::pair<std::string, std::vector<std::string>>> started;
  // The texts announced: the voxlet argument after "100,2,".
  std::vector<std::string> announcements() const;

 private:
  Log& log_;
};

class FakeMonitorWindow final : public MonitorWindow {
 public:
  void setCaption(const std::string& c) override { caption = c; }
  void setGeometry(const TwipRect& r) override { geometry = r; }
  int innerWidth() override { return geometry.width; }
  int innerHeight() override { return geometry.height; }
  void addLabel(int index, const std::string& c, const TwipRect& r) override;
  void setLabelColor(int index, std::uint32_t rgb) override { labels.at(index).color = rgb; }
  std::uint32_t labelColor(int index) override { return labels.at(index).color; }
  void setTextBoxGeometry(const TwipRect& r) override { textRect = r; }
  TwipRect textBoxGeometry() override { return textRect; }
  void setText(const std::string& t) override { textContent = t; }
  std::string text() override { return textContent; }
  void setTextVisible(bool v) override { textShown = v; }
  bool textVisible() override { return textShown; }
  void setPictureGeometry(const TwipRect& r) override { pictureRect = r; }
  bool showClipboardBitmap() override { return bitmapAvailable; }
  void setPictureVisible(bool v) override { pictureShown = v; }
  bool pictureVisible() override { return pictureShown; }
  void setListGeometry(const TwipRect& r) override { listRect = r; }
  TwipRect listGeometry() override { return listRect; }
  void clearList() override { items.clear(); }
  void addListItem(const std::string& item) override { items.push_back(item); }
  std::vector<std::string> listItems() override { return items; }
  void setListVisible(bool v) override { listShown = v; }
  bool listVisible() override { return listShown; }
  void onResize(std::function<void()> f) override { resized = std::move(f); }

  // Simulates a resize of the window's inner area.
  void resize(int width, int height);

  struct Label {
    std::string caption;
    TwipRect rect;
    std::uint32_t color = 0;
  };
  std::string caption;
  TwipRect geometry, textRect, pictureRect, listRect;
  std::map<int, Label> labels;
  std::string textContent;
  bool textShown = false, pictureShown = false, listShown = false;
  bool bitmapAvailable = false;
  std::vector<std::string> items;
  std::function<void()> resized;
};

class FakeMonitorWindows final : public MonitorWindows {
 public:
  std::unique_ptr<MonitorWindow> create() override;
  FakeMonitorWindow* last = nullptr;
};

// Records each diagnostic line as "log LINE", and keeps the lines alone too.
class FakeLogger final : public Logger {
 public:
  explicit FakeLogger(Log& log) : log_(log) {}
  void log(const std::string& line) override;
  std::vector<std::string> lines;

 private:
  Log& log_;
};

// Every fake, wired into one Seams.
struct FakePlatform {
  Log log;
  FakeWindowSystem window{log};
  FakeAudioSystem audio{log};
  FakePointer pointer{log};
  FakeClipboard clipboard{log};
  FakeProcessStarter process{log};
  FakeMonitorWindows monitor;
  FakeLogger logger{log};
  Seams seams() { return Seams{window, audio, pointer, clipboard, process, monitor, logger}; }
};

}  // namespace platform::fake
