// Feeds each input to voxlet's argument parser twice: as one argument text,
// and split at its NUL bytes into argv entries that joinArguments puts together.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "voxlet/arguments.h"

namespace {

using fuzz::fail;

std::string stripSpaces(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Checks that a number field holds only what a decimal number in the C locale may hold.
void checkNumberCharacters(const std::string& field) {
  if (field.find_first_not_of(" \t\n\v\f\r+-.0123456789eE") != std::string::npos)
    fail("a number field with a character no decimal number has");
}

// Checks that floored is the floor of the number in field, saturated to int.
void checkFloor(const std::string& field, int floored) {
  checkNumberCharacters(field);
  const double value = std::strtod(field.c_str(), nullptr);
  if (!std::isfinite(value)) fail("a number field that is not finite");
  const double low = floored;
  if (floored == INT_MAX && value >= low) return;
  if (floored == INT_MIN && value < low + 1) return;
  if (!(low <= value && value < low + 1)) fail("a number field not floored");
}

// Checks the parse of text against what its commas say.
void checkParse(const std::string& text) {
  const std::string stripped = stripSpaces(text);
  const auto first = stripped.find(',');
  const auto second = first == std::string::npos ? first : stripped.find(',', first + 1);
  const auto parsed = voxlet::parseArguments(text);
  if (const auto* error = std::get_if<voxlet::ArgumentError>(&parsed)) {
    const char* line = voxlet::describe(*error);
    if (!line || !*line) fail("an error without a description");
    const bool noFirst = *error == voxlet::ArgumentError::noFirstComma;
    const bool noSecond = *error == voxlet::ArgumentError::noSecondComma;
    if (noFirst != (first == std::string::npos)) fail("noFirstComma where a comma is");
    if (noSecond && second != std::string::npos) fail("noSecondComma where two commas are");
    return;
  }
  const auto& arguments = std::get<voxlet::Arguments>(parsed);
  if (second == std::string::npos) fail("parsed without two commas");
  if (stripped.compare(second + 1, std::string::npos, arguments.text) != 0)
    fail("the text is not what follows the second comma");
  checkFloor(stripped.substr(0, first), arguments.volume);
  checkFloor(stripped.substr(first + 1, second - first - 1), arguments.rate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkParse(text);

  // Lays the input out as the kernel lays out argv: NUL-terminated entries back to back.
  std::vector<std::string> entries(1);
  for (char c : text) {
    if (c == '\0') {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  std::vector<const char*> argv{"voxlet"};
  for (const auto& e : entries) argv.push_back(e.c_str());
  const std::string joined = voxlet::joinArguments(static_cast<int>(argv.size()), argv.data());
  std::string expected = text;
  for (char& c : expected) {
    if (c == '\0') c = ' ';
  }
  if (joined != expected) fail("joined entries differ from the entries with blanks between");
  checkParse(joined);
  return 0;
}
