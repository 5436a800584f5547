/*
 * Checks what Form1::announce leaves behind when the speech program starts and when it cannot. The
 * fixture makes every start fail by default, and one test turns that off. The fake's shared log
 * shows the failed start and the reported line in order, while the logger and the process list
 * show that a good start writes no line.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "tonefield/core/form1.h"

namespace {

struct AnnounceTest : ::testing::Test {
  platform::fake::FakePlatform fake;
  tonefield::Form1 form{fake.seams()};
  void SetUp() override {
    form.programFolder = "/w";
    fake.process.fail = true;
  }
};

TEST_F(AnnounceTest, AFailedStartLeavesOneLineThatNamesTheText) {
  struct Case {
    const char* text;
    const char* logged;
  };
  // Control bytes and 0x7f become \x and two hex digits, so a newline reads \x0a, and a backslash
  // is doubled so that it can't be taken for such an escape. Bytes from 0x80 up pass unchanged,
  // even the invalid 0xff.
  const Case cases[] = {
      {"Showing all, 5 files", "Showing all, 5 files"},
      {"e\nf selected", "e\\x0af selected"},
      {"\x1b[31mred\r selected", "\\x1b[31mred\\x0d selected"},
      {"a\\b\x7f selected", "a\\\\b\\x7f selected"},
      {"\xc3\xb1"
       "and\xc3\xba"
       " bad\xff"
       " selected",
       "\xc3\xb1"
       "and\xc3\xba"
       " bad\xff"
       " selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fake.log.clear();
    form.announce(c.text);
    // The line follows the start it reports.
    ASSERT_EQ(fake.log.size(), 2u);
    // The argument keeps the raw text; the escaping belongs to the log line alone.
    EXPECT_EQ(fake.log[0], "start /w/voxlet 100,2," + std::string(c.text) + " (failed)");
    EXPECT_EQ(fake.log[1], std::string("log cannot start /w/voxlet; not spoken: ") + c.logged);
  }
}

TEST_F(AnnounceTest, AStartedVoxletLeavesNoLine) {
  fake.process.fail = false;
  form.announce("e\nf selected");
  EXPECT_TRUE(fake.logger.lines.empty());
  ASSERT_EQ(fake.process.started.size(), 1u);
  EXPECT_EQ(fake.process.started[0].second.at(0), "100,2,e\nf selected");
}

}  // namespace
