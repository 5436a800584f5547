/*
 * Turns the command line into a volume, a rate and a text. joinArguments rebuilds one string from
 * argv; parseArguments cuts it at the first two commas and has readNumberField read the two
 * numbers, stopping at the first field that fails. No state is kept here, but strtod follows the C
 * locale, so setlocale has to run before parsing.
 */
#include "voxlet/arguments.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace voxlet {
namespace {

bool isBlank(char c) {
  // std::isspace is undefined for negative values other than EOF, which a plain char can hold
  // where char is signed; hence the cast.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Rejects the hexadecimal, infinity and NaN forms that strtod also accepts.
bool looksDecimal(const std::string& field) {
  for (char c : field) {
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') return false;
  }
  return true;
}

std::string stripSpaces(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

}  // namespace

bool asksForHelp(int argc, const char* const* argv) {
  return argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
}

const char* helpText() {
  return "Usage: voxlet VOLUME,RATE,TEXT\n"
         "Speaks TEXT through the system speech service and ends. VOLUME and RATE are\n"
         "numbers handed to the service as they stand (Tonefield sends 100 and 2); TEXT\n"
         "is everything after the second comma, commas included.\n"
         "Exit status: 0 spoken, 2 bad arguments, 3 no speech engine, 4 a setting\n"
         "refused, 5 speaking failed. See voxlet(1).\n";
}

std::string joinArguments(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}

bool readNumberField(const std::string& field, int& floored) {
  if (!looksDecimal(field)) return false;
  const char* begin = field.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // Nothing read means an empty or non-numeric field; 1e999 overflows to infinity and is refused
  // too.
  if (end == begin || !std::isfinite(value)) return false;
  // Walks to the field's end, not the first NUL, so no byte after a NUL goes unread.
  for (const char* p = end; p != begin + field.size(); ++p) {
    if (!isBlank(*p)) return false;
  }
  const double down = std::floor(value);
  // Converting an out-of-range double to int is undefined, so the limits are tested first.
  // Flooring takes -1.5 to -2, not to -1.
  if (down <= static_cast<double>(INT_MIN)) {
    floored = INT_MIN;
  } else if (down >= static_cast<double>(INT_MAX)) {
    floored = INT_MAX;
  } else {
    floored = static_cast<int>(down);
  }
  return true;
}

std::variant<Arguments, ArgumentError> parseArguments(const std::string& argumentText) {
  const std::string stripped = stripSpaces(argumentText);
  const auto firstComma = stripped.find(',');
  if (firstComma == std::string::npos) return ArgumentError::noFirstComma;
  Arguments parsed;
  if (!readNumberField(stripped.substr(0, firstComma), parsed.volume)) {
    return ArgumentError::badVolume;
  }
  const auto secondComma = stripped.find(',', firstComma + 1);
  if (secondComma == std::string::npos) return ArgumentError::noSecondComma;
  // For "100,2,Hi, all" the commas are at 3 and 5: the rate is the one character at 4 and the text
  // is "Hi, all".
  if (!readNumberField(stripped.substr(firstComma + 1, secondComma - firstComma - 1),
                       parsed.rate)) {
    return ArgumentError::badRate;
  }
  // Blanks right after the second comma stay in the text, which may be empty.
  parsed.text = stripped.substr(secondComma + 1);
  return parsed;
}

const char* describe(ArgumentError error) {
  switch (error) {
    case ArgumentError::noFirstComma:
      return "no comma in the argument text";
    case ArgumentError::badVolume:
      return "the volume field is empty or not a number";
    case ArgumentError::noSecondComma:
      return "no comma after the volume field";
    case ArgumentError::badRate:
      return "the rate field is empty or not a number";
  }
  return "bad argument text";
}

}  // namespace voxlet
