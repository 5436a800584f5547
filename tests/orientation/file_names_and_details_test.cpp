// Names that two folders share, the file's details, and speech that
// interrupts, on the recording fakes.
#include <gmock/gmock.h>

#include "board_fixture.h"
#include "platform/fake/fake_sound_reader.h"
#include "platform/input_codes.h"
#include "tonefield/orientation/details_text.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAre;
using namespace platform::input;

// Each test lays out a library, moves the cursor onto a file by its path, presses keys and
// compares the last text spoken.
class NamesTest : public BoardFixture {
 protected:
  // A nested library: bd_01 lies in two kits and at the top.
  void startLibrary(bool recursive) {
    // Goes before start, whose listing of the folder already depends on it.
    form.options.recursive = recursive;
    start({"GMkit/bd_01.wav", "GMkit/sn_01.wav", "bd_01.wav", "rock/kit 2/bd_01.wav", "hat.wav"});
  }
  // Needs at least one announcement to have been made: back() has no meaning on an empty list.
  std::string lastSpoken() const { return fake.process.announcements().back(); }
  // Searches the board column by column for path and puts the cursor exactly on its cell, so a
  // distance spoken next is 0. Cells count from 1. If the path is missing the cursor stays put,
  // and FAIL() leaves only this helper: the calling test runs on after the recorded failure.
  void placeOn(const std::string& path) {
    for (int c = 1; c <= form.lastCol; ++c) {
      for (int r = 1; r <= form.lastRow; ++r) {
        if (form.cellPath(c, r) == path) {
          form.cursorX = form.cellX(c, r);
          form.cursorY = form.cellY(c, r);
          return;
        }
      }
    }
    FAIL() << path << " is not on the board";
  }
};

// The folder is told relative to the opened one, /w: /w/rock/kit 2/bd_01.wav becomes "bd_01 in
// rock/kit 2", and a file lying in /w itself is "in the opened folder".
TEST_F(NamesTest, ASharedNameCarriesItsFolderInEveryAnnouncement) {
  startLibrary(true);
  placeOn("/w/GMkit/bd_01.wav");
  form.keyDown(kKeyEnter, 0);
  EXPECT_EQ(lastSpoken(), "bd_01 in GMkit selected");
  form.keyDown(kKeyTab, 0);
  EXPECT_EQ(lastSpoken(), "bd_01 in GMkit, column 2 row 1, 0 away");
  placeOn("/w/rock/kit 2/bd_01.wav");
  // Shift adds to the selection where a plain Enter gave no count; the number picked so far
  // follows the name.
  form.keyDown(kKeyEnter, kShiftBit);
  EXPECT_EQ(lastSpoken(), "bd_01 in rock/kit 2 selected, 2");
  placeOn("/w/bd_01.wav");
  form.keyDown(kKeyEnter, kShiftBit);
  EXPECT_EQ(lastSpoken(), "bd_01 in the opened folder selected, 3");
  placeOn("/w/GMkit/sn_01.wav");
  form.keyDown(kKeyEnter, kShiftBit);
  EXPECT_EQ(lastSpoken(), "sn_01 selected, 4");  // a name of its own stays plain
  form.keyDown(kKeyF3, 0);
  EXPECT_EQ(lastSpoken(),
            "4 selected: bd_01 in GMkit, bd_01 in rock/kit 2, bd_01 in the opened folder, sn_01");
  // The cursor stands on sn_01. Two ticks let its voice start and others fall silent, so F2 has a
  // single name to tell.
  fake.window.timer(0).fire();
  fake.window.timer(0).fire();
  form.keyDown(kKeyF2, 0);
  EXPECT_EQ(lastSpoken(), "Playing sn_01");
}

// A name counts as shared if another file on the board or in the selection bears it. After H the
// other two bd_01 files are in neither, so the picked one is said plainly; the two hat files clash
// inside the selection and get their folders.
TEST_F(NamesTest, ANameSharedWithTheSelectionAloneCarriesItsFolder) {
  startLibrary(true);
  placeOn("/w/GMkit/bd_01.wav");
  form.keyDown(kKeyEnter, 0);
  form.keyDown('H', 0);  // a board of hat.wav alone; bd_01 stays selected
  // List2 holds the picked paths in order. They are pushed directly because /w/other/hat.wav is
  // not in the library and so could not be picked with a key.
  form.List2.push_back("/w/hat.wav");
  form.List2.push_back("/w/other/hat.wav");
  form.keyDown(kKeyF3, 0);
  EXPECT_EQ(lastSpoken(), "3 selected: bd_01, hat in the opened folder, hat in other");
}

// The bd_01 files in GMkit and rock are not listed here, so nothing clashes with the top one and
// no folder is said.
TEST_F(NamesTest, OneFolderListedAloneSaysNamesAsTheyAre) {
  startLibrary(false);  // only the top folder's bd_01.wav and hat.wav
  form.cursorX = form.cursorY = 0;
  form.keyDown(kKeyEnter, 0);
  EXPECT_EQ(lastSpoken(), "bd_01 selected");
}

// One sound file and the words F11 should give for it. The folder in name must show up in the
// text, and frames counts per channel, so length is frames divided by rate.
struct DetailsCase {
  const char* name;
  int rate, channels;
  std::int64_t frames;
  const char* format;
  double amplitude;  // of a 1 kHz tone; 0 is silence
  const char* said;  // whole, or all but the loudness
};
// 17640 frames at 44100 are 0.4 seconds, and that is long enough for a loudness in LUFS. The
// click's 970 frames at 22050 last 0.044 seconds, and it gets its peak instead: half scale is 20 *
// log10(0.5) = -6.02, said as -6 dB.
const DetailsCase kDetails[] = {
    {"kit/bd_01.flac", 44100, 2, 17640, "FLAC", 0.5,
     "bd_01, in kit, 0.4 seconds, stereo, 44.1 kHz, FLAC"},
    {"pad.wav", 48000, 6, 48000 * 12, "WAV", 0.5, "pad, 12 seconds, 6 channels, 48 kHz, WAV"},
    {"click.aiff", 22050, 1, 970, "AIFF", 0.5,
     "click, 44 milliseconds, mono, 22.05 kHz, AIFF, peak -6 dB"},
    {"quiet.wav", 96000, 1, 96000, "WAV", 0, "quiet, 1 seconds, mono, 96 kHz, WAV, silent"},
};

TEST_F(NamesTest, DetailsSayFolderLengthChannelsRateFormatAndLoudness) {
  for (const auto& c : kDetails) {
    SCOPED_TRACE(c.name);
    // Fakes, reader and form are built anew for each case, so no announcement or file carries
    // over. The form comes last and is therefore destroyed before the things it refers to.
    platform::fake::FakePlatform f;
    platform::fake::FakeSoundReader reader;
    platform::DecodedSound sound{c.rate, c.channels, c.frames, {}};
    // At most two seconds of samples are made, which keeps the buffer small: pad.wav gets 96000
    // frames of 6 channels although it claims 576000. Its 12 seconds must thus come from the
    // frames field and not from the buffer's size.
    sound.samples.resize(static_cast<std::size_t>(std::min<std::int64_t>(c.frames, c.rate * 2)) *
                         c.channels);
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
      // Samples are interleaved; the integer division gives the channels of one frame the same
      // time, so they carry the same tone.
      const double t = static_cast<double>(i / c.channels) / c.rate;
      sound.samples[i] =
          static_cast<float>(c.amplitude * std::sin(2 * 3.14159265358979 * 1000 * t));
    }
    // The key has to equal the path the form builds from the folder /w and the listed name, or the
    // file would count as unreadable.
    reader.sounds["/w/" + std::string(c.name)] = {{1, 1}, sound, c.format};
    Form1 form1(f.seams());
    form1.soundReader = &reader;
    form1.options.recursive = true;
    form1.options.allFormats = true;
    f.window.files["/w"] = {c.name};
    form1.load();
    form1.cursorX = form1.cursorY = 0;
    form1.keyDown(kKeyF11, 0);
    const std::string said = f.process.announcements().back();
    // Silence and a peak have a text known in full. For the other rows the LUFS figure is left
    // open, and only what stands before and after it is checked.
    if (c.amplitude == 0 || std::string(c.said).find("peak") != std::string::npos) {
      EXPECT_EQ(said, c.said);
    } else {
      // A tone at half scale: its loudness in whole LUFS after the rest.
      EXPECT_EQ(said.rfind(std::string(c.said) + ", -", 0), 0u) << said;
      EXPECT_EQ(said.substr(said.size() - 5), " LUFS") << said;
    }
  }
}

// The reader knows no sounds, so gone.wav is listed on the board but cannot be read.
TEST_F(NamesTest, DetailsOfNothingOrOfAFileThatDoesNotRead) {
  platform::fake::FakeSoundReader reader;
  form.soundReader = &reader;
  start({"gone.wav"});
  form.cursorX = form.cursorY = 0;
  form.keyDown(kKeyF11, 0);
  EXPECT_EQ(lastSpoken(), "gone, not readable as sound");
  // Space lists the folder again, now empty, and F11 finds no file to describe.
  fake.window.files["/w"] = {};
  form.keyDown(' ', 0);
  form.keyDown(kKeyF11, 0);
  EXPECT_EQ(lastSpoken(), "Nothing here");
}

// The unit follows the length before rounding: 0.0996 is under a tenth of a second and so becomes
// 100 milliseconds, while 0.1 is told in seconds. Trailing zeros are dropped, as in "2 seconds"
// and "8 kHz".
TEST(DetailsTextTest, LengthsChannelsAndRates) {
  EXPECT_EQ(spokenLength(0.017), "17 milliseconds");
  EXPECT_EQ(spokenLength(0.0996), "100 milliseconds");
  EXPECT_EQ(spokenLength(0.1), "0.1 seconds");
  EXPECT_EQ(spokenLength(2.0), "2 seconds");
  EXPECT_EQ(spokenLength(9.94), "9.9 seconds");
  EXPECT_EQ(spokenLength(61.5), "62 seconds");
  EXPECT_EQ(spokenChannels(1), "mono");
  EXPECT_EQ(spokenChannels(2), "stereo");
  EXPECT_EQ(spokenChannels(8), "8 channels");
  EXPECT_EQ(spokenRate(44100), "44.1 kHz");
  EXPECT_EQ(spokenRate(22050), "22.05 kHz");
  EXPECT_EQ(spokenRate(8000), "8 kHz");
  EXPECT_EQ(spokenRate(11025), "11.025 kHz");
}

class SpeechTest : public BoardFixture {
 protected:
  void SetUp() override { startWith(4); }
  // The log lines of stopped processes, oldest first; rfind from position 0 matches only at the
  // start of a line.
  std::vector<std::string> stops() const {
    std::vector<std::string> s;
    for (const auto& line : fake.log) {
      if (line.rfind("stop process", 0) == 0) s.push_back(line);
    }
    return s;
  }
};

TEST_F(SpeechTest, InterruptingSpeechEndsTheAnnouncementStillSpeaking) {
  form.options.speechInterrupts = true;
  fake.log.clear();
  form.keyDown(kKeyTab, 0);
  // The fake numbers processes from 1 in starting order, so the count right after a key press is
  // also the number of that key's announcement.
  const auto first = fake.process.started.size();
  form.keyDown(kKeyF4, 0);
  EXPECT_THAT(stops(), ElementsAre("stop process " + std::to_string(first)));
  // One that has ended is not stopped again; the key table is cut short too.
  fake.process.runningTokens.clear();
  // F4 spoke as first + 1 and has ended, so F1 stops nothing and starts the table as first + 2. F3
  // then cuts off the table, which makes two stops in total.
  form.keyDown(kKeyF1, 0);
  form.keyDown(kKeyF3, 0);
  EXPECT_EQ(stops().size(), 2u);
  EXPECT_EQ(stops().back(), "stop process " + std::to_string(first + 2));
}

TEST_F(SpeechTest, F10SwitchesItAndStrictTurnsItOff) {
  form.keyDown(kKeyF10, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Speech interrupts");
  form.keyDown(kKeyTab, 0);
  form.keyDown(kKeyTab, 0);
  EXPECT_EQ(stops().size(), 2u);  // each stops the one before
  form.keyDown(kKeyF10, 0);
  EXPECT_EQ(fake.process.announcements().back(), "Speech waits");
  fake.log.clear();
  form.keyDown(kKeyTab, 0);
  form.keyDown(kKeyTab, 0);
  EXPECT_TRUE(stops().empty());

  // Strict wins over the option: F10 and F11 stay silent, and no speech is stopped although
  // speechInterrupts is on.
  form.options.speechInterrupts = true;
  form.options.strict = true;
  const auto said = fake.process.announcements().size();
  form.keyDown(kKeyF10, 0);
  form.keyDown(kKeyF11, 0);
  EXPECT_EQ(fake.process.announcements().size(), said);
  form.keyDown(kKeyEnter, 0);
  form.keyDown(kKeyEnter, 0);
  EXPECT_TRUE(stops().empty());
}

// Names spoken on arrival and answers to keys share one rule: whichever comes later ends the one
// still speaking, in both directions.
TEST_F(SpeechTest, NamesOnArrivalAndOtherAnnouncementsInterruptEachOther) {
  form.options.speechInterrupts = true;
  form.options.speakSteps = true;
  fake.log.clear();
  form.keyDown(kKeyTab, 0);
  const auto tab = fake.process.started.size();
  form.keyDown(kKeyRight, 0);  // the name on arrival ends Tab's answer
  EXPECT_THAT(stops(), ElementsAre("stop process " + std::to_string(tab)));
  const auto arrival = fake.process.started.size();
  form.keyDown(kKeyF4, 0);  // and F4 ends the name
  EXPECT_EQ(stops().back(), "stop process " + std::to_string(arrival));
}

}  // namespace
}  // namespace tonefield::testing
