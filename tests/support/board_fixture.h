// A Form1 on the recording fakes, started in a folder of generated names.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace tonefield::testing {

// Names "f000.wav", "f001.wav", ... in listing order.
inline std::vector<std::string> numberedNames(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%03d.wav", i);
    names.push_back(name);
  }
  return names;
}

class BoardFixture : public ::testing::Test {
 protected:
  // Starts the program on a folder holding names.
  void start(const std::vector<std::string>& names) {
    fake.window.files["/w"] = names;
    form.load();
  }
  void startWith(int n) { start(numberedNames(n)); }

  // The fake sound that hearing slot s holds now.
  platform::fake::FakeSound* slotSound(int s) {
    for (auto& [id, sound] : fake.audio.device->live) {
      if (sound->path() == form.voiceFile[s]) return sound;
    }
    return nullptr;
  }
  // The live fake sound loaded last from path.
  platform::fake::FakeSound* soundOf(const std::string& path) {
    platform::fake::FakeSound* found = nullptr;
    for (auto& [id, sound] : fake.audio.device->live) {
      if (sound->path() == path) found = sound;
    }
    return found;
  }
  std::vector<std::pair<int, int>> heldCells() const {
    std::vector<std::pair<int, int>> cells;
    for (int s = 0; s < kHearingSlots; ++s) cells.emplace_back(form.hearCol[s], form.hearRow[s]);
    return cells;
  }
  void clearLog() { fake.log.clear(); }
  long indexOf(const std::string& entry) const {
    for (std::size_t i = 0; i < fake.log.size(); ++i) {
      if (fake.log[i] == entry) return static_cast<long>(i);
    }
    ADD_FAILURE() << "not in the log: " << entry;
    return -1;
  }

  platform::fake::FakePlatform fake;
  Form1 form{fake.seams()};
};

}  // namespace tonefield::testing
