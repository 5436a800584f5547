#include <algorithm>
#include <cmath>
#include <functional>

#include "board_fixture.h"
#include "platform/input_codes.h"

namespace tonefield::testing {
namespace {

using namespace platform::input;

constexpr const char* kCue = "edge cue";

// A board on the fakes; a four-file board spans x from -300 to 1400, y from -300 to 850.
class EdgeCueTest : public BoardFixture {
 protected:
  void tickAt(double x, double y) {
    form.cursorX = x;
    form.cursorY = y;
    tick();
  }
  void tick() { fake.window.timer(0).fire(); }
  // The pans of the cue's plays since the last call, each the pan last set on the cue's voice.
  std::vector<int> cues() {
    std::vector<int> pans;
    int pan = -1;
    const std::string panned = std::string("pan ") + kCue + " ";
    for (std::size_t i = seen; i < fake.log.size(); ++i) {
      if (fake.log[i].rfind(panned, 0) == 0) pan = std::stoi(fake.log[i].substr(panned.size()));
      if (fake.log[i] == std::string("play ") + kCue + " once") pans.push_back(pan);
    }
    seen = fake.log.size();
    return pans;
  }
  // Log entries that name the cue at all: a load, a volume, a pan or a play.
  std::vector<std::string> cueEntries() const {
    std::vector<std::string> found;
    for (const auto& entry : fake.log) {
      if (entry.find(kCue) != std::string::npos) found.push_back(entry);
    }
    return found;
  }
  std::size_t seen = 0;
};

class EdgeCueOnTest : public EdgeCueTest {
 protected:
  void SetUp() override {
    form.options.edgeCue = true;
    startWith(4);
  }
};

TEST_F(EdgeCueOnTest, OncePerContactFromTheSideItHit) {
  tickAt(550, 275);
  EXPECT_EQ(cues(), std::vector<int>{});
  tickAt(-400, 275);
  EXPECT_EQ(cues(), std::vector<int>{-10000});
  // Pressed on, or resting on the margin: no repeat.
  tickAt(-900, 275);
  tickAt(-300, 275);
  tickAt(-310, 300);
  EXPECT_EQ(cues(), std::vector<int>{});
  // Off the margin and back: a new contact.
  tickAt(-250, 300);
  tickAt(-301, 300);
  EXPECT_EQ(cues(), std::vector<int>{-10000});
  tickAt(1500, 300);
  EXPECT_EQ(cues(), std::vector<int>{10000});
  tickAt(1450, 300);
  EXPECT_EQ(cues(), std::vector<int>{});
  tickAt(550, -500);
  tickAt(550, 900);
  EXPECT_EQ(cues(), (std::vector<int>{0, 0}));
}

TEST_F(EdgeCueOnTest, PlaysOnTheEffectVoicesInTurnFromFramesInMemory) {
  tickAt(-400, 0);
  tickAt(0, 0);
  tickAt(-400, 0);
  tickAt(0, 0);
  tickAt(-400, 0);
  EXPECT_EQ(form.lastEffectVoice, 6);
  for (int v = 4; v <= 6; ++v) EXPECT_EQ(form.voiceFile[v], kCue);
  for (int s = 0; s < kHearingSlots; ++s) EXPECT_NE(form.voiceFile[s], kCue);
  // Each voice loads the bump once, from memory: 90 ms of mono at 48 kHz.
  const auto loads = std::count(fake.log.begin(), fake.log.end(),
                                std::string("load frames ") + kCue + " 4320 1 48000");
  EXPECT_EQ(loads, 3);
  const std::vector<float>& bump = fake.audio.device->frames.at(kCue);
  float peak = 0;
  for (float v : bump) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 0.3f);
  EXPECT_LE(peak, 1.0f);
  // Back on voice 4 after the last effect voice: loaded already, so played without a load.
  form.lastEffectVoice = kLastEffectVoice;
  tickAt(0, 0);
  tickAt(-400, 0);
  EXPECT_EQ(form.lastEffectVoice, kFirstEffectVoice);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(),
                       std::string("load frames ") + kCue + " 4320 1 48000"),
            3);
  EXPECT_EQ(cues().size(), 4u);
}

TEST_F(EdgeCueOnTest, F8SwitchesItAndSaysSo) {
  form.keyDown(kKeyF8, 0);
  EXPECT_FALSE(form.options.edgeCue);
  EXPECT_EQ(fake.process.announcements().back(), "Edge cue off");
  tickAt(-400, 0);
  EXPECT_EQ(cues(), std::vector<int>{});
  form.keyDown(kKeyF8, 0);
  EXPECT_TRUE(form.options.edgeCue);
  EXPECT_EQ(fake.process.announcements().back(), "Edge cue on");
  // Turned on, the next push against the margin sounds at once.
  tickAt(-400, 0);
  EXPECT_EQ(cues(), std::vector<int>{-10000});
}

TEST_F(EdgeCueOnTest, StrictSilencesItAndTurnsF8Off) {
  form.options.strict = true;
  tickAt(-400, 0);
  form.keyDown(kKeyF8, 0);
  EXPECT_TRUE(form.options.edgeCue);
  tickAt(0, 0);
  tickAt(-400, 0);
  EXPECT_EQ(cueEntries(), std::vector<std::string>{});
  EXPECT_EQ(form.lastEffectVoice, 0);
  EXPECT_EQ(fake.process.announcements(), std::vector<std::string>{"Showing all, 4 files"});
}

// Without options the margin plays nothing, wherever the position meets it.
struct SilentCase {
  const char* name;
  int files;
  std::function<void(Form1&, int)> move;  // what the hand does before tick n
};

constexpr int kArrows[] = {kKeyLeft, kKeyRight, kKeyRight, kKeyUp, kKeyDown, kKeyDown};

const SilentCase kWithoutOptions[] = {
    {"an arrow on an empty board", 0, [](Form1& f, int n) { f.keyDown(kArrows[n], 0); }},
    {"past the right margin", 4,
     [](Form1& f, int n) {
       f.cursorX = 1500 + 100 * n;
       f.cursorY = 300;
     }},
    {"past the top", 4,
     [](Form1& f, int n) {
       f.cursorX = 550;
       f.cursorY = -500 - 100 * n;
     }},
};

// Runs the case's moves, each followed by a tick, and returns the log.
platform::fake::Log run(const SilentCase& c, bool edgeCue) {
  platform::fake::FakePlatform platform;
  Form1 f(platform.seams());
  f.options.edgeCue = edgeCue;
  platform.window.files["/w"] = numberedNames(c.files);
  f.load();
  for (int n = 0; n < 6; ++n) {
    c.move(f, n);
    platform.window.timer(0).fire();
  }
  return platform.log;
}

TEST(EdgeCueDefaultTest, WithoutOptionsTheMarginIsSilent) {
  EXPECT_FALSE(Options{}.edgeCue);
  const std::string play = std::string("play ") + kCue + " once";
  for (const SilentCase& c : kWithoutOptions) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : run(c, false)) EXPECT_EQ(entry.find(kCue), std::string::npos) << entry;
    // The same moves meet the margin: with the cue on they sound.
    const platform::fake::Log on = run(c, true);
    EXPECT_GT(std::count(on.begin(), on.end(), play), 0);
  }
}

}  // namespace
}  // namespace tonefield::testing
