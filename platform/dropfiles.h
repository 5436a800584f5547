// The file-drop block: a 20-byte header (offset of the list, drop point,
// client-area flag, wide flag; 32-bit little-endian) followed by NUL-ended
// 8-bit names and one more NUL. The clipboard's wire format for a file drop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kDropFilesHeaderBytes = 20;

// Builds the block from names, slot by slot; an empty name adds its NUL alone.
std::vector<std::uint8_t> buildDropFiles(const std::vector<std::string>& names);

// Reads the names back up to the first empty one. A block too short for its
// header, or naming wide (UTF-16) text, gives no names.
std::vector<std::string> readDropFiles(const std::vector<std::uint8_t>& block);

}  // namespace platform
