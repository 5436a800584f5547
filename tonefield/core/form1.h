// The main window: the whole program state and every operation on it. The
// operations are defined in the subsystem folders (board/, input/, ...), each
// group below names its files; all run on the window thread, one at a time.
// README's Layout section has the same map as a table.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/feature_cache.h"
#include "platform/seams.h"
#include "platform/sound_reader.h"
#include "tonefield/core/cell_table.h"
#include "tonefield/core/options.h"

namespace tonefield {

class Form2;
struct SoundArrangement;

inline constexpr int kHearingSlots = 4;
inline constexpr int kVoices = 17;
inline constexpr int kFirstEffectVoice = 4;
inline constexpr int kLastEffectVoice = 16;
inline constexpr int kMinBoardSide = 25;
inline constexpr double kCellSpacing = 550;
inline constexpr double kNoBestDistance = 9999;
inline constexpr int kTimer1IntervalMs = 50;

// A board cell, or (-1, -1) for none.
struct CellRef {
  int col = -1;
  int row = -1;
  bool found() const { return col != -1 && row != -1; }
  friend bool operator==(const CellRef&, const CellRef&) = default;
};

// The folder listing behind the board: a folder, a pattern ("*.wav" with an
// optional one-character prefix) and the names read by the last refresh.
struct FileList {
  std::string path;
  std::string pattern = "*.wav";
  std::vector<std::string> items;
};

class Form1 {
 public:
  // soundFolder replaces the program folder as the folder the board lists;
  // empty means the program folder.
  explicit Form1(const platform::Seams& seams, std::string soundFolder = {});
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;
  ~Form1();

  // --- Event entry points -------------------------------------------------
  // Runs the start-up sequence, ending with the first board layout.
  void load();                            // core/startup.cpp
  void keyDown(int keyCode, int shift);   // input/key_commands.cpp
  void mouseDown(int button, int shift);  // input/button_commands.cpp
  void mouseMove(double x, double y);     // input/pointer_capture.cpp
  void timer1Tick();                      // board/listening_tick.cpp
  void holderTick();                      // unwired/hold.cpp

  // --- Public operations --------------------------------------------------
  // Pointer: input/pointer_capture.cpp.
  void MoveMouseCursor(std::int32_t X, std::int32_t Y, platform::WindowHandle hwnd);
  void centermouse();
  // Voice table: core/voices.cpp.
  void setvol(int z, double w);
  void setpan(int z, double w);
  void setsound(int z, const std::string& tempm);
  // Stops every voice, hearing and effect alike: the output falls silent within one buffer.
  void stopAllVoices();
  // Unwired: unwired/hold.cpp, unwired/phrases.cpp, unwired/effect_voices.cpp.
  void hold(double seconds);
  void saynumber(double temp);
  void saycoords(double tempa, double tempb);
  void makesound(const std::string& tempm, double tempv, double tempp);
  // The next of the one-shot effect voices, taken in turn.
  int nextEffectVoice();
  // Board: board/setboard.cpp, board/sethears.cpp.
  void setboard(const std::string& tempm);
  void sethears();
  // The layout itself; setboard runs it and then the events that came meanwhile.
  void layOut(const std::string& tempm);
  // While a layout runs, keeps event for the layout's end and returns true;
  // otherwise returns false and the caller handles it now.
  // board/layout_events.cpp, which also runs the kept events.
  bool deferDuringLayout(std::function<void()> event);
  void runDeferredEvents();
  // The nearest file that no hearing slot holds, or (-1, -1).
  CellRef nearestFreeFile() const;
  // True when a file that no slot holds lies nearer than ownDistance; the
  // tick's test for a slot that was loaded but never heard.
  bool aNearerFileIsFree(double ownDistance) const;
  // Clipboard export: selection/clipboard_export.cpp.
  void toclipboard();

  // The name announcements give the file at path: its spoken name, followed
  // by " in " and its folder below the opened folder when another listed or
  // selected file has the same spoken name. core/spoken_names.cpp.
  std::string nameToSay(const std::string& path) const;
  std::string folderBelowOpened(const std::string& path) const;

  // Speaks text by starting voxlet; never waits. core/announce.cpp.
  void announce(const std::string& text);
  // With speech interrupting (--speech=interrupt, F10), each announcement
  // first ends the one still speaking.
  bool speechInterruptsOn() const;
  void stopSpeaking();
  // Nearest-cell search: input/nearest_cell.cpp.
  CellRef nearestcell() const;
  CellRef nearestfile() const;
  void snaptofile();
  // Selection list: selection/selection_list.cpp.
  void selectnearest();
  void togglenearest();

  // --- Keys beyond the standard table ------------------------------------
  // Reached from keyDown unless options.strict; dispatch in
  // input/extra_keys.cpp, the say* operations and toggleSteadyPointer in
  // orientation/orientation_keys.cpp, the other toggles in
  // arrangement/arrangement_keys.cpp, arrangeLikeThis in
  // arrangement/like_this.cpp.
  void extraKeyDown(int keyCode, int shift);
  void sayKeys();                 // F1: the key table, or silence if it is speaking
  void sayHere();                 // Tab: the nearest file and where it is
  void sayPlaying();              // F2: the files heard now
  void saySelection();            // F3: the selection in pick order
  void sayBoard();                // F4: the filter, count and board size
  void toggleArrangement();       // F5: by name or by sound
  void toggleLoudnessMatching();  // F6: loudness matched or as recorded
  void toggleSteadyPointer();     // F7: steady pointer or as the pointer rule sets
  void toggleEdgeCue();           // F8: the edge cue on or off
  void toggleNamesOnArrival();    // F9: names on arrival on or off
  void toggleSpeechInterrupts();  // F10: a newer announcement stops an older one, or waits
  void sayDetails();              // F11: the nearest file's folder, length, format, loudness
  void arrangeLikeThis();         // F12: the board around the file here, most alike nearest

  // --- Search by words (search/search_keys.cpp) -------------------------
  // While a search is typed: takes the keys that edit and run it and returns
  // true; any other key returns false and keeps its meaning.
  bool typeIntoSearch(int keyCode, int shift);
  void startSearch();             // '/': an empty query, to be typed
  void cancelSearch();            // Escape while typing: the search alone ends
  void runSearch();               // Enter while typing: the matches, and onto the first
  void stepMatch(int direction);  // '.' (+1) and ',' (-1): the next or previous match
  // The path of the match the position went to last, or "" without matches.
  std::string currentMatchPath() const;
  // Finds the matches of the last query again after the cells were
  // re-placed, staying on the match of onPath.
  void refreshMatches(const std::string& onPath);

  // --- Jumps (input/jump_keys.cpp) ---------------------------------------
  // Ctrl+arrows, Home, End, Page Up, Page Down; true when keyCode is one.
  bool jump(int keyCode, int shift);

  // --- Names on arrival (orientation/arrival_names.cpp) ------------------
  bool namesOnArrival() const;
  // After a step, jump or snap: the name of the file the position is on,
  // when names on arrival are on.
  void sayArrival();
  // Speaks text in place of the name on arrival that may still speak.
  void speakArrival(const std::string& text);

  // The steady pointer and the edge cue, beyond the standard rules.
  // orientation/steady_pointer.cpp and orientation/edge_cue.cpp (with toggleEdgeCue).
  bool steadyPointerOn() const;
  // After a warp: counts the pointer's movement no event has reported, then
  // takes the warp's target (screen pixels) as where the next event moves from.
  void steadyWarp(std::int32_t targetX, std::int32_t targetY);
  // Adds the pointer's movement since the last event or warp.
  void steadyMove(double x, double y);
  // After the tick's clamp: a bump for each margin the position newly hit,
  // while the edge cue is on and not turned off by options.strict.
  void edgeCue(double unclampedX, double unclampedY);

  // --- Arrangement by sound and loudness matching (arrangement/) ---------
  // Called by setboard once the cells are filled in name order: places the
  // same files in the same cells by sound when that order is on.
  void arrangeBoard();
  // Takes finished background analysis; the arrangement's poll timer calls it.
  void collectArrangement();
  // The gain in hundredths of a dB that brings hearing slot z's file to the
  // target loudness when matching is on; 0 otherwise.
  double loudnessOffset(int z);

  // Synthetic button presses; reached by no event. unwired/synthetic_clicks.cpp.
  void pressmouse(int button);
  void releasemouse(int button);
  void clickmouse(int button);
  void doubleclickmouse(int button);

  // The shared clipboard monitor object, created on first use; core/form1.cpp,
  // which also builds the state and creates Timer1 and holder.
  Form2& form2();

  // --- Program state ------------------------------------------------------
  platform::Seams seams;
  std::string soundFolder;    // folder given on the command line, or empty
  Options options;            // set from the command line before load()
  std::string programFolder;  // the executable's folder, set at start-up

  // The analysis seams, set by main before load(); without a reader the board
  // stays in name order.
  platform::SoundReader* soundReader = nullptr;
  platform::FeatureCache* featureCache = nullptr;
  std::unique_ptr<SoundArrangement> arrangement;

  platform::AudioSystem* audioRoot = nullptr;
  std::unique_ptr<platform::AudioDevice> soundDevice;
  std::array<std::unique_ptr<platform::Sound>, kVoices> voice;
  std::array<std::string, kVoices> voiceFile;
  int lastEffectVoice = 0;

  int recenterPending = 0;
  double anchorX = 0, anchorY = 0;
  double cursorX = 0, cursorY = 0;
  int lastCol = 0, lastRow = 0;
  int extraDamp = 0;
  // Set by Escape: a layout or a wait that let events run stops there.
  bool programEnded = false;
  // Layouts under way, and the events that came meanwhile, oldest first.
  int layoutsRunning = 0;
  bool drainingDeferred = false;
  std::deque<std::function<void()>> deferredEvents;

  // Columns and rows of the board: 25, or more when a listing needs it.
  int boardSide = kMinBoardSide;
  CellTable<std::string> cellPath{kMinBoardSide};
  CellTable<std::string> cellName{kMinBoardSide};
  CellTable<double> cellX{kMinBoardSide};
  CellTable<double> cellY{kMinBoardSide};
  // Bumped whenever the cells' files change (a layout, a new arrangement).
  std::uint64_t boardEdits = 0;

  std::array<int, kHearingSlots> hearCol{-1, -1, -1, -1};
  std::array<int, kHearingSlots> hearRow{-1, -1, -1, -1};
  // The tick's last nearest-free-file search and what it depended on: while the
  // position, the held cells and the board are the same, so is its result.
  struct FreeFileSearch {
    bool made = false;
    double x = 0, y = 0;
    std::array<int, kHearingSlots> cols{}, rows{};
    std::uint64_t board = 0;
    CellRef result;
  };
  mutable FreeFileSearch lastFreeFileSearch;
  std::string versionText;

  // Steady pointer: where the last event or warp left the pointer, in client
  // pixels; unknown until the first of them.
  bool steadyKnown = false;
  double steadyX = 0, steadyY = 0;
  // Edge cue, by side (left, right, top, bottom): pressed against it since
  // the clamp at edgeAt, until the position leaves that line.
  std::array<bool, 4> edgePressed{};
  std::array<double, 4> edgeAt{};
  // The spoken key table, while it may still speak, and the last
  // announcement when speech interrupts.
  platform::ProcessToken keysSpeech = 0;
  platform::ProcessToken lastSpeech = 0;
  // The name on arrival, while it may still speak.
  platform::ProcessToken arrivalSpeech = 0;

  // Search: the query being typed, while searchTyping; the last query run,
  // its matches in the board's cell order (row by row) and the one the
  // position went to last. A layout drops the matches.
  bool searchTyping = false;
  std::string searchText;
  std::string searchQuery;
  std::vector<CellRef> searchMatches;
  std::size_t searchAt = 0;

  // The listing's spoken names: the listed path of each, and those that two
  // listed files share; made when first asked after a layout.
  mutable bool spokenNamesIndexed = false;
  mutable std::unordered_map<std::string, std::string> pathOfSpokenName;
  mutable std::unordered_set<std::string> sharedSpokenNames;

  FileList File1;
  std::vector<std::string> List1;  // phrase queue of recorded-word paths
  std::vector<std::string> List2;  // the selection, full paths in pick order
  std::unique_ptr<platform::Timer> Timer1;
  std::unique_ptr<platform::Timer> holder;

 private:
  std::unique_ptr<Form2> form2_;
};

}  // namespace tonefield
