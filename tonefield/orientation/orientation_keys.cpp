// What a listener who cannot see asks: where am I, what is playing, what have
// I picked, which keys are there. Each answer is one announcement.
#include <algorithm>
#include <vector>

#include "platform/log_text.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"
#include "tonefield/core/spoken_name.h"
#include "tonefield/core/voxlet_command.h"

namespace tonefield {
namespace {

constexpr const char* kKeyTable =
    "Arrows step to the next file. Enter picks the file here, Shift Enter adds or removes it. "
    "A letter or digit shows the files starting with it, Space shows all. "
    "Shift Up and Shift Down widen or narrow the hearing. A right click steps onto a file. "
    "Tab, where am I. F2, what is playing. F3, what is selected. F4, the board. "
    "F5, arrange by name or by sound. F6, match loudness. F7, steady pointer. F8, edge cue. "
    "F9, names on arrival. F10, speech interrupts or waits. F11, details of the file here. "
    "F12, more like the file here, F5 goes back. "
    "Slash starts a search: type words, Enter runs it, Escape cancels it. "
    "Period and comma go to the next and previous match. "
    "Control arrows jump five cells. Home and End go to the first and last file, "
    "Page Up and Page Down to the top and bottom of the column. "
    "F1 again stops this. Escape ends.";

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

void Form1::sayKeys() {
  // A second press while the table still speaks only silences it.
  if (seams.process.running(keysSpeech)) {
    seams.process.stop(keysSpeech);
    keysSpeech = 0;
    return;
  }
  if (speechInterruptsOn()) stopSpeaking();
  const VoxletCommand command = voxletCommand(programFolder, kKeyTable);
  keysSpeech = seams.process.startStoppable(command.program, command.args);
  if (keysSpeech == 0) {
    seams.log.log("cannot start " + platform::logText(command.program) +
                  "; not spoken: " + platform::logText(kKeyTable));
  }
}

// The distance is the board distance, the whole number every search and the
// volume rule use.
void Form1::sayHere() {
  const CellRef cell = nearestfile();
  if (!cell.found()) {
    announce("Nothing here");
    return;
  }
  const double d =
      boardDistance(cursorX - cellX(cell.col, cell.row), cursorY - cellY(cell.col, cell.row));
  announce(nameToSay(cellPath(cell.col, cell.row)) + ", column " + decimal(cell.col) + " row " +
           decimal(cell.row) + ", " + decimal(static_cast<long long>(d)) + " away");
}

// The slots whose voices play, left to right by the file's offset from the
// position; on the same offset the nearer, so louder, file first, then the
// lower slot.
void Form1::sayPlaying() {
  struct Heard {
    double offset, distance;
    int slot;
  };
  std::vector<Heard> heard;
  for (int s = 0; s < kHearingSlots; ++s) {
    if (hearCol[s] == -1 || !voice[s] || voice[s]->status() == 0) continue;
    const double dx = cellX(hearCol[s], hearRow[s]) - cursorX;
    const double dy = cellY(hearCol[s], hearRow[s]) - cursorY;
    heard.push_back({dx, boardDistance(dx, dy), s});
  }
  if (heard.empty()) {
    announce("Nothing playing");
    return;
  }
  std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.slot < b.slot;
  });
  std::vector<std::string> names;
  for (const Heard& h : heard)
    names.push_back(nameToSay(cellPath(hearCol[h.slot], hearRow[h.slot])));
  announce("Playing " + joined(names));
}

void Form1::saySelection() {
  if (List2.empty()) {
    announce("None selected");
    return;
  }
  std::vector<std::string> names;
  for (const auto& path : List2) names.push_back(nameToSay(path));
  announce(decimal(static_cast<long long>(List2.size())) + " selected: " + joined(names));
}

// The filter and count as the layout announced them, then the columns and
// rows that hold files.
void Form1::sayBoard() {
  const std::string prefix = File1.pattern.substr(0, File1.pattern.find('*'));
  const std::string count = decimal(static_cast<long long>(File1.items.size())) + " files";
  const std::string size = decimal(lastCol) + " by " + decimal(lastRow);
  announce((prefix.empty() ? "Showing all, " : "Starting with " + prefix + ", ") + count + ", " +
           size);
}

}  // namespace tonefield
