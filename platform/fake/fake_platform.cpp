/*
 * Plays the window system, sound, pointer, clipboard, process and log services in memory, so that
 * a program can run without a desktop. Calls are answered from plain fields and recorded as short
 * lines in log_, which the factories pass on to the timers and sounds they make. Ticks, events,
 * activation and resizing do not come by themselves but when a method here is called to cause
 * them. Created objects belong to the caller, so a raw pointer kept to one is good only while the
 * caller holds it.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cctype>

#include "platform/dropfiles.h"

namespace platform::fake {
namespace {

std::string lower(std::string s) {
  // tolower() is undefined for negative values other than EOF, so bytes above 127 must go through
  // unsigned char.
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// The listing order of two names, as the real listing orders them: without
// regard to case, names equal but for case in byte order. Only ASCII letters
// fold here; the real listing folds all of Unicode.
bool nameBefore(const std::string& a, const std::string& b) {
  // "B" and "b" fold alike, so their bytes decide and "B" comes first; the tie-break gives sorting
  // one fixed result.
  const std::string la = lower(a), lb = lower(b);
  return la != lb ? la < lb : a < b;
}

// Paths compared folder by folder, so that a folder's files come together.
bool pathBefore(const std::string& a, const std::string& b) {
  // "a/z" comes before "a b/c", as the part "a" is compared with "a b"; comparing whole strings
  // would reverse them, since a space sorts before a slash.
  std::size_t i = 0, j = 0;
  while (true) {
    const std::size_t endA = std::min(a.find('/', i), a.size());
    const std::size_t endB = std::min(b.find('/', j), b.size());
    const std::string partA = a.substr(i, endA - i), partB = b.substr(j, endB - j);
    if (nameBefore(partA, partB)) return true;
    if (nameBefore(partB, partA)) return false;
    // A path that runs out first goes first; equal paths give false, as std::sort requires.
    if (endA == a.size() || endB == b.size()) return endA == a.size() && endB != b.size();
    i = endA + 1;
    j = endB + 1;
  }
}

}  // namespace

void FakeTimer::setInterval(int intervalMs) {
  intervalMs_ = intervalMs;
  log_.push_back(name_ + " interval " + std::to_string(intervalMs));
}

void FakeTimer::setEnabled(bool enabled) {
  enabled_ = enabled;
  log_.push_back(name_ + (enabled ? " on" : " off"));
}

void FakeTimer::fire() {
  if (enabled_ && intervalMs_ > 0 && onTick_) onTick_();
}

bool FakeWindowSystem::claimSingleInstance() {
  log_.push_back(anotherCopyRunning ? "instance refused" : "instance claimed");
  return !anotherCopyRunning;
}

std::vector<std::string> FakeWindowSystem::listFiles(const FileQuery& query) {
  std::string suffixes;
  for (const auto& suffix : query.suffixes) suffixes += (suffixes.empty() ? "*" : "|*") + suffix;
  log_.push_back("list " + query.folder + " " + query.prefix + suffixes +
                 (query.recursive ? " recursive" : ""));
  std::vector<std::string> out;
  const std::string p = lower(query.prefix);
  for (const auto& path : files[query.folder]) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && !query.recursive) continue;
    const std::string n = lower(slash == std::string::npos ? path : path.substr(slash + 1));
    if (n.empty() || n[0] == '.' || n.compare(0, p.size(), p) != 0) continue;
    for (const auto& suffix : query.suffixes) {
      const std::string s = lower(suffix);
      // The length test keeps prefix and suffix from overlapping: prefix "ab" and suffix "bc" do
      // not match "abc", since 3 < 4. The break lists a path once even if several suffixes fit.
      if (n.size() >= p.size() + s.size() && n.compare(n.size() - s.size(), s.size(), s) == 0) {
        out.push_back(path);
        break;
      }
    }
  }
  std::sort(out.begin(), out.end(), pathBefore);
  return out;
}

void FakeWindowSystem::setCaption(const std::string& c) {
  caption = c;
  log_.push_back("caption " + c);
}

void FakeWindowSystem::showMessage(const std::string& text, const std::string& title) {
  messages.emplace_back(text, title);
  log_.push_back("message " + title + ": " + text);
}

void FakeWindowSystem::processEvents() {
  log_.push_back("events");
  if (pendingEvents) {
    // Pending events are handled once: take them before running them.
    auto events = std::move(pendingEvents);
    // A moved-from std::function is in an unspecified state, so it is emptied by hand. This comes
    // before the call, so that events queued by the callback stay for the next round.
    pendingEvents = nullptr;
    events();
  }
}

void FakeWindowSystem::waitAndProcessEvents() {
  log_.push_back("wait");
  // Does not sleep: pending events win over onWait, and with neither it returns at once.
  if (pendingEvents) {
    processEvents();
  } else if (onWait) {
    onWait();
  }
}

std::unique_ptr<Timer> FakeWindowSystem::createTimer(std::function<void()> onTick) {
  auto t = std::make_unique<FakeTimer>(log_, "timer" + std::to_string(timers_.size()),
                                       std::move(onTick));
  timers_.push_back(t.get());
  return t;
}

void FakeWindowSystem::watchActivation(std::function<void(bool)> onChange) {
  // The watcher learns the present state at once. The call must precede the move, which takes the
  // callback out of onChange.
  onChange(active_);
  activationWatchers_.push_back(std::move(onChange));
}

void FakeWindowSystem::activate(bool active) {
  active_ = active;
  for (auto& w : activationWatchers_) w(active);
}

void FakeWindowSystem::endProgram() {
  ended = true;
  log_.push_back("end");
}

FakeSound::~FakeSound() {
  log_.push_back("release " + path_);
}

void FakeSound::play(bool loop) {
  playing_ = true;
  looping_ = loop;
  log_.push_back("play " + path_ + (loop ? " loop" : " once"));
}

void FakeSound::stop() {
  playing_ = false;
  log_.push_back("stop " + path_);
}

void FakeSound::setVolume(int v) {
  volume_ = v;
  log_.push_back("volume " + path_ + " " + std::to_string(v));
}

void FakeSound::setPan(int p) {
  pan_ = p;
  log_.push_back("pan " + path_ + " " + std::to_string(p));
}

namespace {

// A FakeSound that also leaves the device's table of live sounds when released.
class TrackedSound final : public Sound {
 public:
  TrackedSound(std::map<int, FakeSound*>& live, std::unique_ptr<FakeSound> sound, int id)
      : live_(live), sound_(std::move(sound)), id_(id) {
    live_[id_] = sound_.get();
  }
  // Runs before sound_ is destroyed, so the table drops its pointer while the sound still exists.
  ~TrackedSound() override { live_.erase(id_); }
  void play(bool loop) override { sound_->play(loop); }
  void stop() override { sound_->stop(); }
  int status() const override { return sound_->status(); }
  void setVolume(int v) override { sound_->setVolume(v); }
  void setPan(int p) override { sound_->setPan(p); }

 private:
  std::map<int, FakeSound*>& live_;
  std::unique_ptr<FakeSound> sound_;
  int id_;
};

}  // namespace

std::unique_ptr<Sound> FakeAudioDevice::load(const std::string& path) {
  // load() and loadFrames() draw ids from one counter, so the ids are distinct across both. No
  // file is opened; the path only names the sound.
  const int id = ++loads;
  log_.push_back("load " + path);
  return std::make_unique<TrackedSound>(live, std::make_unique<FakeSound>(log_, id, path), id);
}

std::unique_ptr<Sound> FakeAudioDevice::loadFrames(const std::string& name,
                                                   const std::vector<float>& samples, int channels,
                                                   int rate) {
  const int id = ++loads;
  // Counts frames, not samples: 4410 samples in 2 channels are 2205. A channel count of 0 gives 0
  // instead of a division by zero.
  const std::size_t count = channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  log_.push_back("load frames " + name + " " + std::to_string(count) + " " +
                 std::to_string(channels) + " " + std::to_string(rate));
  frames[name] = samples;
  return std::make_unique<TrackedSound>(live, std::make_unique<FakeSound>(log_, id, name), id);
}

void FakeAudioDevice::bindToWindow(WindowSystem& window, int level) {
  boundWindow = &window;
  boundLevel = level;
  log_.push_back("bind " + std::to_string(level));
}

std::unique_ptr<AudioDevice> FakeAudioSystem::openDefaultDevice() {
  log_.push_back(noDevice ? "open device failed" : "open device");
  if (noDevice) return nullptr;
  auto d = std::make_unique<FakeAudioDevice>(log_);
  device = d.get();
  return d;
}

void FakePointer::setCursorPos(std::int32_t x, std::int32_t y) {
  beforeWarp = position.value_or(Point{});
  position = Point{x, y};
  log_.push_back("warp " + std::to_string(x) + "," + std::to_string(y));
}

Point FakePointer::clientToScreen(WindowHandle window, Point client) {
  (void)window;
  // One clientOrigin serves every window: with origin 100,50 the client point 5,7 becomes 105,57.
  return Point{client.x + clientOrigin.x, client.y + clientOrigin.y};
}

void FakePointer::mouseEvent(std::uint32_t flags) {
  mouseEvents.push_back(flags);
  log_.push_back("mouse event " + std::to_string(flags));
}

void FakeClipboard::clear() {
  drop.reset();
  textContent.reset();
  otherFormats.clear();
  log_.push_back("clipboard clear");
}

bool FakeClipboard::putFileDrop(const std::vector<std::uint8_t>& block) {
  if (busy) {
    log_.push_back("clipboard busy");
    return false;
  }
  drop = block;
  // The block is stored as it came and parsed only for the count, so one too short for its header
  // is logged with 0 files yet makes hasFormat() report a file drop.
  log_.push_back("clipboard drop " + std::to_string(readDropFiles(block).size()) + " files");
  return true;
}

bool FakeClipboard::hasFormat(int format) {
  // Files and text follow their own contents, so listing those two codes in otherFormats has no
  // effect.
  if (format == kFormatFiles) return drop.has_value();
  if (format == kFormatText) return textContent.has_value();
  return std::find(otherFormats.begin(), otherFormats.end(), format) != otherFormats.end();
}

std::optional<std::vector<std::string>> FakeClipboard::files() {
  if (busy || !drop) return std::nullopt;
  return readDropFiles(*drop);
}

bool FakeProcessStarter::startDetached(const std::string& program,
                                       const std::vector<std::string>& args) {
  std::string line = "start " + program;
  for (const auto& a : args) line += " " + a;
  log_.push_back(line + (fail ? " (failed)" : ""));
  if (fail) return false;
  started.emplace_back(program, args);
  return true;
}

ProcessToken FakeProcessStarter::startStoppable(const std::string& program,
                                                const std::vector<std::string>& args) {
  if (!startDetached(program, args)) return 0;
  // Taken after the entry was added, so the first start gives 1 and 0 is left to mean failure.
  // Detached starts count too, so tokens may have gaps.
  const ProcessToken token = started.size();
  runningTokens.insert(token);
  return token;
}

void FakeProcessStarter::stop(ProcessToken token) {
  // A token that is unknown, 0 or already stopped changes nothing and leaves no line in the log.
  if (runningTokens.erase(token) == 0) return;
  log_.push_back("stop process " + std::to_string(token));
}

std::vector<std::string> FakeProcessStarter::announcements() const {
  std::vector<std::string> texts;
  for (const auto& [program, args] : started) {
    // rfind() at position 0 tests for the prefix, whose 6 characters are then cut off:
    // "100,2,Hello, you" gives "Hello, you". Starts with more than one argument are passed over.
    if (args.size() == 1 && args[0].rfind("100,2,", 0) == 0) texts.push_back(args[0].substr(6));
  }
  return texts;
}

void FakeMonitorWindow::addLabel(int index, const std::string& c, const TwipRect& r) {
  labels[index] = Label{c, r, 0};
}

void FakeMonitorWindow::resize(int width, int height) {
  // The new size is stored first, so that the resized handler can read it.
  geometry.width = width;
  geometry.height = height;
  if (resized) resized();
}

std::unique_ptr<MonitorWindow> FakeMonitorWindows::create() {
  auto w = std::make_unique<FakeMonitorWindow>();
  last = w.get();
  return w;
}

void FakeLogger::log(const std::string& line) {
  // Kept twice: lines holds the bare text, while log_ shows where it fell among the other recorded
  // calls.
  lines.push_back(line);
  log_.push_back("log " + line);
}

}  // namespace platform::fake
