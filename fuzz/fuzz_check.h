// The fuzz targets' way to report a broken invariant.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Stops the run with a message, so libFuzzer saves the input that broke an
// invariant and a corpus replay fails on it.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
