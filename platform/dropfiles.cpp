/*
 * Packs file names into one byte block and reads them back; both directions spell out the byte
 * order, so the block does not depend on the host's.
 */
#include "platform/dropfiles.h"

namespace platform {
namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t getU32(const std::vector<std::uint8_t>& in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  return v;
}

}  // namespace

std::vector<std::uint8_t> buildDropFiles(const std::vector<std::string>& names) {
  // Starts at one for the final NUL: "ab" and "c" need 1 + 3 + 2 = 6 bytes, so the block has 26.
  std::size_t listBytes = 1;
  for (const auto& n : names) listBytes += n.size() + 1;
  std::vector<std::uint8_t> block;
  block.reserve(kDropFilesHeaderBytes + listBytes);
  putU32(block, kDropFilesHeaderBytes);  // pFiles
  putU32(block, 0);                      // pt.x
  putU32(block, 0);                      // pt.y
  putU32(block, 0);                      // fNC
  putU32(block, 0);                      // fWide
  for (const auto& n : names) {
    block.insert(block.end(), n.begin(), n.end());
    block.push_back(0);
  }
  block.push_back(0);
  return block;
}

std::vector<std::string> readDropFiles(const std::vector<std::uint8_t>& block) {
  std::vector<std::string> names;
  if (block.size() < kDropFilesHeaderBytes) return names;
  const std::uint32_t start = getU32(block, 0);
  // Bytes 16 to 19 hold the wide flag. An offset equal to the block size passes and gives no
  // names.
  if (getU32(block, 16) != 0 || start > block.size()) return names;
  std::size_t at = start;
  while (at < block.size() && block[at] != 0) {
    std::size_t end = at;
    while (end < block.size() && block[end] != 0) ++end;
    names.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(at),
                       block.begin() + static_cast<std::ptrdiff_t>(end));
    // Steps over the NUL. A last name without one ends with the block, and the position then lies
    // one past the end, which the loop test catches.
    at = end + 1;
  }
  return names;
}

}  // namespace platform
