/*
 * Checks the clipboard monitor window, which shows what kinds of content the clipboard holds.
 * Loading it creates the window, fills clipFormats and starts a timer; each tick then compares the
 * clipboard with those formats, colours the labels and shows or hides the text, picture and list
 * controls. The tests change the fake clipboard, run a tick directly or through the timer, and
 * look at the fake window. Exporting and reading file lists also work through the same object, and
 * exporting needs no loaded window.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"
#include "tonefield/unwired/form2.h"

namespace {

using platform::TwipRect;
using platform::fake::FakeMonitorWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A label is black while its format is on the clipboard and grey otherwise.
constexpr std::uint32_t kGrey = 0x808080, kBlack = 0;

bool sameRect(const TwipRect& a, const TwipRect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

struct Form2Test : ::testing::Test {
  // Loads the monitor of the main window, as nothing in the program does.
  FakeMonitorWindow& loadMonitor() {
    // The window exists only once load has run; before that the fake's last is null and could not
    // be returned by reference.
    form.form2().load();
    return *fake.monitor.last;
  }
  // The label colours, index 0 to 7.
  std::vector<std::uint32_t> colours(FakeMonitorWindow& w) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < tonefield::kFormatLabels; ++i) out.push_back(w.labelColor(i));
    return out;
  }

  platform::fake::FakePlatform fake;
  tonefield::Form1 form{fake.seams()};
};

// Calling form2() and exporting through it leave the window, its timer and the format list
// uncreated.
TEST_F(Form2Test, ExportingFilesDoesNotLoadTheWindow) {
  EXPECT_TRUE(form.form2().ClipboardSetFiles({"/w/a.wav"}));
  EXPECT_FALSE(form.form2().loaded());
  EXPECT_EQ(fake.monitor.last, nullptr);
  EXPECT_EQ(form.form2().tmrCheckClip, nullptr);
  EXPECT_THAT(form.form2().clipFormats, IsEmpty());
}

// Captions and clipFormats run in parallel: label i stands for format i, so the last label,
// "Files", belongs to 15, the standard number of a file drop. A change to one order needs the same
// change to the other.
TEST_F(Form2Test, LoadLaysOutTheHiddenWindowAndStartsPolling) {
  auto& w = loadMonitor();
  EXPECT_EQ(w.caption, "Form2");
  EXPECT_TRUE(sameRect(w.geometry, {11715, 2580, 4260, 3795}));
  const char* captions[] = {"Link", "Text", "Bitmap", "Metafile", "DIB", "Palette", "RTF", "Files"};
  ASSERT_EQ(w.labels.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(w.labels[i].caption, captions[i]);
    // Labels are 360 apart from a top of 120, so label 3 lies at 1200.
    EXPECT_TRUE(sameRect(w.labels[i].rect, {120, 120 + 360 * i, 735, 255}));
    EXPECT_EQ(w.labels[i].color, kGrey);
  }
  EXPECT_TRUE(sameRect(w.textRect, {960, 120, 2775, 1935}));
  EXPECT_TRUE(sameRect(w.pictureRect, {960, 120, 1935, 1335}));
  EXPECT_TRUE(sameRect(w.listRect, {960, 2160, 1935, 450}));
  EXPECT_FALSE(w.textShown || w.pictureShown || w.listShown);
  EXPECT_THAT(form.form2().clipFormats,
              ElementsAre(platform::kFormatLink, 1, 2, 3, 8, 9, platform::kFormatRtf, 15));
  EXPECT_EQ(platform::kFormatLink, 0xBF00);
  EXPECT_EQ(platform::kFormatRtf, 0xBF01);
  // Form1 made Timer1 and holder; the poll timer is the third.
  auto& poll = fake.window.timer(2);
  // In milliseconds, so the clipboard is looked at once a second.
  EXPECT_EQ(poll.interval(), 1000);
  EXPECT_TRUE(poll.enabled());
}

TEST_F(Form2Test, AnEmptyClipboardGreysEveryLabelAndHidesEveryControl) {
  auto& w = loadMonitor();
  // Loading leaves the controls hidden, so they are shown by hand first; otherwise the tick would
  // have nothing to hide.
  w.textShown = w.pictureShown = w.listShown = true;
  form.form2().tmrCheckClipTick();
  EXPECT_THAT(colours(w), ::testing::Each(kGrey));
  EXPECT_FALSE(w.textShown || w.pictureShown || w.listShown);
}

// Text, link, bitmap and RTF are offered, which blackens labels 0, 1, 2 and 6. The second tick
// proves that labels also go back to grey.
TEST_F(Form2Test, LabelsFollowTheClipboardsFormatsOnEachTick) {
  auto& w = loadMonitor();
  fake.clipboard.textContent = "hello";
  fake.clipboard.otherFormats = {platform::kFormatLink, platform::kFormatBitmap,
                                 platform::kFormatRtf};
  w.bitmapAvailable = true;
  fake.window.timer(2).fire();
  EXPECT_THAT(colours(w), ElementsAre(kBlack, kBlack, kBlack, kGrey, kGrey, kGrey, kBlack, kGrey));
  EXPECT_TRUE(w.pictureShown);

  fake.clipboard.clear();
  w.bitmapAvailable = false;
  fake.window.timer(2).fire();
  EXPECT_THAT(colours(w), ::testing::Each(kGrey));
  EXPECT_FALSE(w.pictureShown);
}

// Losing the text only hides the box; its old content stays until another text arrives.
TEST_F(Form2Test, TextBoxShowsTheTextAndKeepsItWhenHidden) {
  auto& w = loadMonitor();
  fake.clipboard.textContent = "two\nlines";
  form.form2().tmrCheckClipTick();
  EXPECT_TRUE(w.textShown);
  EXPECT_EQ(w.textContent, "two\nlines");

  fake.clipboard.textContent.reset();
  form.form2().tmrCheckClipTick();
  EXPECT_FALSE(w.textShown);
  EXPECT_EQ(w.textContent, "two\nlines");
}

TEST_F(Form2Test, ListShowsAnExportsPathsInOrderBesideTheText) {
  auto& w = loadMonitor();
  ASSERT_TRUE(form.form2().ClipboardSetFiles({"/w/b.wav", "/w/a.wav"}));
  fake.clipboard.textContent = "also text";
  form.form2().tmrCheckClipTick();
  EXPECT_EQ(w.labelColor(7), kBlack);
  EXPECT_TRUE(w.listShown);
  EXPECT_THAT(w.items, ElementsAre("/w/b.wav", "/w/a.wav"));
  EXPECT_TRUE(w.textShown);

  // A later tick refills the list instead of adding to it.
  form.form2().tmrCheckClipTick();
  EXPECT_THAT(w.items, ElementsAre("/w/b.wav", "/w/a.wav"));

  // As with the text box, a missing drop hides the list without emptying it.
  fake.clipboard.drop.reset();
  form.form2().tmrCheckClipTick();
  EXPECT_FALSE(w.listShown);
  EXPECT_THAT(w.items, ElementsAre("/w/b.wav", "/w/a.wav"));
}

// Visibility follows the presence of a drop, not the number of names read from it. The stale item
// shows that the list is emptied even when there is nothing to put in.
TEST_F(Form2Test, ADropWithoutNamesOrThatCannotBeReadShowsAnEmptyList) {
  auto& w = loadMonitor();
  w.items = {"stale"};
  ASSERT_TRUE(form.form2().ClipboardSetFiles({}));
  EXPECT_THAT(form.form2().ClipboardGetFiles(), IsEmpty());
  form.form2().tmrCheckClipTick();
  EXPECT_TRUE(w.listShown);
  EXPECT_THAT(w.items, IsEmpty());

  ASSERT_TRUE(form.form2().ClipboardSetFiles({"/w/a.wav"}));
  // Set after the export, so that the drop is there and only reading it fails.
  fake.clipboard.busy = true;
  EXPECT_THAT(form.form2().ClipboardGetFiles(), IsEmpty());
  form.form2().tmrCheckClipTick();
  EXPECT_TRUE(w.listShown);
  EXPECT_THAT(w.items, IsEmpty());
}

// "/w/" and 1019 x's make 1022 bytes, so the two-byte letter would be bytes 1023 and 1024. A cut
// between them would leave broken UTF-8, so the name ends before the letter. The second name shows
// that cutting one does not disturb the next.
TEST_F(Form2Test, ReaderCutsANameToItsBufferOnACharacterBoundary) {
  const std::string longName = "/w/" + std::string(1019, 'x') + "\xC3\xA9" + "y.wav";
  ASSERT_TRUE(form.form2().ClipboardSetFiles({longName, "/w/short.wav"}));
  const auto names = form.form2().ClipboardGetFiles();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "/w/" + std::string(1019, 'x'));  // 1022 bytes: the two-byte letter left out
  EXPECT_EQ(names[1], "/w/short.wav");
}

// Text box and list get the same rectangle: from the left edge at 960 to the window's right side,
// 4000 - 960 = 3040, over its full height. Picture and labels keep their places.
TEST_F(Form2Test, ResizeFillsTheWindowBesideTheLabels) {
  auto& w = loadMonitor();
  w.resize(4000, 3000);
  EXPECT_TRUE(sameRect(w.textRect, {960, 0, 3040, 3000}));
  EXPECT_TRUE(sameRect(w.listRect, {960, 0, 3040, 3000}));
  EXPECT_TRUE(sameRect(w.pictureRect, {960, 120, 1935, 1335}));
  EXPECT_TRUE(sameRect(w.labels[3].rect, {120, 1200, 735, 255}));

  // Only 1000 - 960 = 40 would remain, so the width is held at its minimum of 120.
  w.resize(1000, 500);  // narrower than the text box's left edge + 120
  EXPECT_TRUE(sameRect(w.textRect, {960, 0, 120, 500}));
  EXPECT_TRUE(sameRect(w.listRect, {960, 0, 120, 500}));
}

// The fake still names the same window, so the repeated load has created no second one.
TEST_F(Form2Test, ASecondLoadChangesNothing) {
  auto& w = loadMonitor();
  form.form2().load();
  EXPECT_EQ(fake.monitor.last, &w);
}

}  // namespace
