// The gate between an output's render thread and the window thread that shuts
// it before freeing what the renders read.
#include "platform/output/render_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::output::RenderGate;

TEST(RenderGateTest, LetsRendersInUntilClosedAndNoneAfter) {
  RenderGate gate;
  EXPECT_FALSE(gate.closed());
  ASSERT_TRUE(gate.enter());
  gate.leave();
  ASSERT_TRUE(gate.enter());
  gate.leave();
  gate.close();
  EXPECT_TRUE(gate.closed());
  EXPECT_FALSE(gate.enter());
  gate.close();  // a second close finds nothing inside and returns
  EXPECT_FALSE(gate.enter());
}

// The data a render reads; the window thread overwrites and frees it once the gate is shut.
struct Shared {
  std::vector<int> values = std::vector<int>(256, 7);
};

TEST(RenderGateTest, NoRenderReadsWhatTheClosingThreadFreesAfterward) {
  constexpr int kRounds = 300;
  constexpr int kRenderers = 3;
  for (int round = 0; round < kRounds; ++round) {
    RenderGate gate;
    auto shared = std::make_unique<Shared>();
    Shared* data = shared.get();
    std::atomic<int> started{0};
    std::atomic<int> wrongReads{0};
    std::vector<std::thread> renderers;
    for (int r = 0; r < kRenderers; ++r) {
      renderers.emplace_back([&, data] {
        bool counted = false;
        // Renders until the gate turns it away, as an output's thread does buffer after buffer.
        while (gate.enter()) {
          int sum = 0;
          for (int v : data->values) sum += v;
          if (sum != 7 * 256) wrongReads.fetch_add(1, std::memory_order_relaxed);
          gate.leave();
          if (!counted) {
            counted = true;
            started.fetch_add(1, std::memory_order_relaxed);
          }
        }
      });
    }
    // Closes while the renders run: every renderer has been inside at least once.
    while (started.load(std::memory_order_relaxed) < kRenderers) std::this_thread::yield();
    gate.close();
    // Under ThreadSanitizer a render still reading here is a reported race; elsewhere it reads
    // the wrong values, or freed memory under AddressSanitizer.
    std::fill(data->values.begin(), data->values.end(), 0);
    shared.reset();
    for (std::thread& t : renderers) t.join();
    ASSERT_EQ(wrongReads.load(), 0) << "round " << round;
  }
}

}  // namespace
