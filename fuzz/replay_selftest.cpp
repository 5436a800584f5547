// A target that breaks its invariant on any input starting with "broken":
// replaying a folder with such a saved finding must fail.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr char kBroken[] = "broken";
  if (size >= sizeof kBroken - 1 && std::memcmp(data, kBroken, sizeof kBroken - 1) == 0)
    fuzz::fail("a saved finding");
  return 0;
}
