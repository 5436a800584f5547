#include "board_fixture.h"

namespace tonefield::testing {
namespace {

constexpr const char* kCue = "/cue/edge.wav";

// A four-file board: x from -300 to 1400, y from -300 to 850.
class EdgeCueTest : public BoardFixture {
 protected:
  void SetUp() override {
    form.options.edgeCueSound = kCue;
    startWith(4);
  }
  void tickAt(double x, double y) {
    form.cursorX = x;
    form.cursorY = y;
    fake.window.timer(0).fire();
  }
  // The pans of the cue's plays since the last call.
  std::vector<int> cues() {
    std::vector<int> pans;
    for (std::size_t i = seen; i < fake.log.size(); ++i) {
      if (fake.log[i] == std::string("play ") + kCue + " once") {
        pans.push_back(soundOf(kCue) ? soundOf(kCue)->pan() : -1);
      }
    }
    seen = fake.log.size();
    return pans;
  }
  std::size_t seen = 0;
};

TEST_F(EdgeCueTest, OncePerContactFromTheSideItHit) {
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

TEST_F(EdgeCueTest, PlaysOnTheEffectVoicesInTurn) {
  tickAt(-400, 0);
  tickAt(0, 0);
  tickAt(-400, 0);
  EXPECT_EQ(form.lastEffectVoice, 5);
  EXPECT_EQ(form.voiceFile[4], kCue);
  for (int s = 0; s < kHearingSlots; ++s) EXPECT_NE(form.voiceFile[s], kCue);
}

TEST_F(EdgeCueTest, SilentWhenStrictOrWithoutASound) {
  form.options.strict = true;
  tickAt(-400, 0);
  form.options.strict = false;
  form.options.edgeCueSound.clear();
  tickAt(0, 0);
  tickAt(-400, 0);
  EXPECT_EQ(cues(), std::vector<int>{});
  EXPECT_EQ(form.lastEffectVoice, 0);
}

}  // namespace
}  // namespace tonefield::testing
