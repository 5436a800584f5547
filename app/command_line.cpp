/*
 * Turns the program's arguments into a CommandLine for main to act on. parseCommandLine lets
 * QCommandLineParser split the arguments, answers help and version first, copies the switches into
 * the options, checks the two options that take a word, and leaves the folder to checkSoundFolder.
 * The first problem found ends the work through failure(). Nothing is printed here: main prints
 * the help text or the error and chooses the exit code.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QStringList>

#include "app/sound_folder.h"

namespace app {
namespace {

// No newline at the end: main adds one when it prints the error.
const char kUsage[] = "usage: tonefield [OPTIONS] [FOLDER]";

// Starts from a fresh CommandLine, so options read before the bad argument was met are dropped.
CommandLine failure(std::string error) {
  CommandLine result;
  result.action = CommandLine::Action::kFail;
  result.error = std::move(error);
  return result;
}

}  // namespace

std::string helpText() {
  // Written by hand, since the parser's option descriptions are left empty: a new option needs its
  // lines here as well as its entry in parseCommandLine.
  return "Usage: tonefield [OPTIONS] [FOLDER]\n"
         "Browse the sound files of FOLDER by ear: the four files nearest the listening\n"
         "position play at once. Without FOLDER, the program's own folder is listed.\n"
         "\n"
         "  -r, --recursive       also list the files of every subfolder\n"
         "  -a, --all-formats     list FLAC, AIFF, Ogg, Opus, MP3, W64, RF64, CAF and AU\n"
         "                        files too, not only WAV\n"
         "      --arrange=sound   start with similar sounds side by side (F5 toggles)\n"
         "      --arrange=name    start in name order (the default)\n"
         "      --match-loudness  start with every file played at one loudness (F6 toggles)\n"
         "      --steady-pointer  move the position exactly as far as the mouse moves\n"
         "                        (F7 toggles)\n"
         "      --edge-cue        play a soft bump where the position meets the board's\n"
         "                        margin (F8 toggles)\n"
         "      --speak-steps     say the file's name after each step, jump or snap\n"
         "                        (F9 toggles)\n"
         "      --speech=interrupt\n"
         "                        a newer announcement stops one still speaking (F10\n"
         "                        toggles)\n"
         "      --speech=queue    announcements wait for each other (the default)\n"
         "      --strict          only the standard keys: every other key does nothing,\n"
         "                        and the steady pointer, the edge cue, names on arrival\n"
         "                        and interrupting speech stay off\n"
         "  -h, --help            show this help and end\n"
         "      --version         show the version and end\n"
         "\n"
         "Keys: arrows step, Enter picks, Shift+Enter adds, a letter or digit filters,\n"
         "Space shows all, / searches by words, F1 speaks every key, Escape ends.\n"
         "See tonefield(1).\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  QCommandLineParser parser;
  // -ra means -r -a, not one option named ra.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  const QCommandLineOption help({"h", "help"}, "");
  const QCommandLineOption version("version", "");
  const QCommandLineOption recursive({"r", "recursive"}, "");
  const QCommandLineOption allFormats({"a", "all-formats"}, "");
  // The value name makes the option expect a value: --arrange alone is a parse error, and
  // "--arrange sound" works like --arrange=sound.
  const QCommandLineOption arrange("arrange", "", "ORDER");
  const QCommandLineOption matchLoudness("match-loudness", "");
  const QCommandLineOption steadyPointer("steady-pointer", "");
  const QCommandLineOption edgeCue("edge-cue", "");
  const QCommandLineOption speakSteps("speak-steps", "");
  const QCommandLineOption speech("speech", "", "MODE");
  const QCommandLineOption strict("strict", "");
  parser.addOptions({help, version, recursive, allFormats, arrange, matchLoudness, steadyPointer,
                     edgeCue, speakSteps, speech, strict});

  // The parser takes the first entry for the program's name and skips it; without it the user's
  // first argument would be lost.
  QStringList list{"tonefield"};
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  if (!parser.parse(list)) return failure(parser.errorText().toStdString() + "\n" + kUsage);

  CommandLine result;
  // Asked before the values and the folder are checked, so --help beside --arrange=size or a
  // folder that does not exist still shows the help. An unknown option has already failed above,
  // and help wins over version.
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::kShowHelp;
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLine::Action::kShowVersion;
    return result;
  }
  result.options.recursive = parser.isSet(recursive);
  result.options.allFormats = parser.isSet(allFormats);
  result.options.matchLoudness = parser.isSet(matchLoudness);
  result.options.steadyPointer = parser.isSet(steadyPointer);
  result.options.edgeCue = parser.isSet(edgeCue);
  result.options.speakSteps = parser.isSet(speakSteps);
  result.options.strict = parser.isSet(strict);
  if (parser.isSet(arrange)) {
    const QString order = parser.value(arrange);
    // For a repeated option value() gives the last one, so --arrange=sound --arrange=name ends as
    // name, which leaves the field at its default.
    if (order == "sound") {
      result.options.arrangeBySound = true;
    } else if (order != "name") {
      return failure("--arrange takes sound or name, not '" + order.toStdString() + "'\n" + kUsage);
    }
  }

  if (parser.isSet(speech)) {
    const QString mode = parser.value(speech);
    if (mode == "interrupt") {
      result.options.speechInterrupts = true;
    } else if (mode != "queue") {
      return failure("--speech takes interrupt or queue, not '" + mode.toStdString() + "'\n" +
                     kUsage);
    }
  }

  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1) return failure(kUsage);
  // With no folder argument result.folder stays empty, which stands for the program's own folder.
  if (positional.size() == 1) {
    const FolderChoice choice = checkSoundFolder(positional.front().toStdString());
    if (!choice.error.empty()) return failure(choice.error);
    result.folder = choice.folder;
  }
  return result;
}

}  // namespace app
