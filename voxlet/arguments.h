// voxlet's argument text: volume, rate and the text to speak, split at the
// first two commas.
#pragma once

#include <string>
#include <variant>

namespace voxlet {

struct Arguments {
  int volume = 0;
  int rate = 0;
  std::string text;
};

enum class ArgumentError { noFirstComma, badVolume, noSecondComma, badRate };

// True when the only argument is --help or -h. An argument text always
// starts with the volume, so neither can be one.
bool asksForHelp(int argc, const char* const* argv);

// The text --help prints.
const char* helpText();

// Joins the command-line arguments after the program name with single blanks.
std::string joinArguments(int argc, const char* const* argv);

// Reads a number field with the current C locale's decimal separator: blanks
// around it and a fractional part allowed. Returns its floor, saturated to
// int; false when the field is empty or not wholly a finite decimal number.
bool readNumberField(const std::string& field, int& floored);

// Splits the argument text into its three fields; blanks (spaces only) around
// the whole text are stripped first. Touches nothing but its argument.
std::variant<Arguments, ArgumentError> parseArguments(const std::string& argumentText);

// Names an argument error in one short line.
const char* describe(ArgumentError error);

}  // namespace voxlet
